#pragma once
// Qt's own texts (the buttons of standard dialogs, the file dialogs, the
// context menus of text fields and browser pages) in the program's language,
// simplified Chinese, from the translations installed with Qt.

// Loads Qt's simplified Chinese translations from Qt's translation folder and
// installs them in the application; they live as long as the application.
// False when a catalog is missing or unreadable (Qt's texts that it holds stay
// English; the others are still installed). Call on the user-interface thread
// after the application object exists, before the first window opens.
[[nodiscard]] bool InstallQtTranslations();
