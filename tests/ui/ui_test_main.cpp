// Entry point of the widget tests: one QApplication for the whole process
// (see support/run_qt_tests.h).

#include "support/run_qt_tests.h"

int main(int argc, char** argv) {
  return RunQtTests(argc, argv);
}
