/*
 * Each reader takes the mutex and looks the name up in the map, whose std::less<> comparator
 * accepts a string_view key without building a std::string. A name never written reads as a
 * default ControlState. Every setter goes through Write, which creates the entry on first write
 * and stores only a changed value. Write copies the listeners under the lock and calls them after
 * releasing it. The two line-break helpers at the end convert texts between CR LF and LF.
 */
#include "platform/control_store.h"

namespace {

template <typename T>
T Read(const std::map<std::string, ControlState, std::less<>>& controls, std::string_view name,
       T ControlState::*member) {
  // A control never written reads as a fresh one, made once, not per read.
  static const ControlState kUnwritten{};
  auto it = controls.find(name);
  // Returns a copy of the chosen member, taken from the one shared default when the name is
  // absent.
  return it == controls.end() ? kUnwritten.*member : it->second.*member;
}

}  // namespace

std::string ControlStore::Text(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  return Read(m_controls, name, &ControlState::text);
}

bool ControlStore::Checked(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  return Read(m_controls, name, &ControlState::checked);
}

bool ControlStore::Enabled(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  return Read(m_controls, name, &ControlState::enabled);
}

bool ControlStore::Visible(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  return Read(m_controls, name, &ControlState::visible);
}

std::string ControlStore::Caption(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  return Read(m_controls, name, &ControlState::caption);
}

int ControlStore::Selection(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  return Read(m_controls, name, &ControlState::selection);
}

std::vector<std::string> ControlStore::Items(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  return Read(m_controls, name, &ControlState::items);
}

ControlState ControlStore::State(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  auto it = m_controls.find(name);
  // Copies the whole state under a single lock, so all properties come from one moment rather than
  // from separate reads.
  return it == m_controls.end() ? ControlState{} : it->second;
}

bool ControlStore::Has(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  return m_controls.find(name) != m_controls.end();
}

template <typename T>
void ControlStore::Write(std::string_view name, ControlProperty property, T ControlState::*member,
                         T value, ChangeOrigin origin) {
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(m_mutex);
    auto control = m_controls.find(name);
    // The entry is created before the comparison, so writing a default value to an unwritten
    // control still makes Has return true, though no listener is told.
    if (control == m_controls.end())
      control = m_controls.emplace(std::string(name), ControlState()).first;
    ControlState& state = control->second;
    if (state.*member == value)
      return;
    state.*member = std::move(value);
    // The listeners are copied so the callbacks can run after the lock is released; a listener may
    // then read the store. A listener removed meanwhile may still be called once.
    listeners.reserve(m_listeners.size());
    for (const auto& [id, listener] : m_listeners)
      listeners.push_back(listener);
  }
  if (listeners.empty())
    return;
  // The name is turned into a std::string only once a listener exists, because Listener takes
  // const std::string&.
  const std::string key(name);
  for (const Listener& listener : listeners)
    listener(key, property, origin);
}

void ControlStore::SetText(std::string_view name, std::string_view text, ChangeOrigin origin) {
  // Only user edits are normalized; program writes keep the line breaks they were given.
  std::string value = origin == ChangeOrigin::User ? NormalizeToCrLf(text) : std::string(text);
  Write(name, ControlProperty::Text, &ControlState::text, std::move(value), origin);
}

void ControlStore::SetTextAsGiven(std::string_view name, std::string_view text,
                                  ChangeOrigin origin) {
  Write(name, ControlProperty::Text, &ControlState::text, std::string(text), origin);
}

void ControlStore::SetChecked(std::string_view name, bool checked, ChangeOrigin origin) {
  Write(name, ControlProperty::Checked, &ControlState::checked, checked, origin);
}

void ControlStore::SetEnabled(std::string_view name, bool enabled, ChangeOrigin origin) {
  Write(name, ControlProperty::Enabled, &ControlState::enabled, enabled, origin);
}

void ControlStore::SetVisible(std::string_view name, bool visible, ChangeOrigin origin) {
  Write(name, ControlProperty::Visible, &ControlState::visible, visible, origin);
}

void ControlStore::SetCaption(std::string_view name, std::string_view caption,
                              ChangeOrigin origin) {
  Write(name, ControlProperty::Caption, &ControlState::caption, std::string(caption), origin);
}

void ControlStore::SetSelection(std::string_view name, int selection, ChangeOrigin origin) {
  Write(name, ControlProperty::Selection, &ControlState::selection, selection, origin);
}

void ControlStore::SetItems(std::string_view name, std::vector<std::string> items,
                            ChangeOrigin origin) {
  Write(name, ControlProperty::Items, &ControlState::items, std::move(items), origin);
}

int ControlStore::AddListener(Listener listener) {
  std::lock_guard lock(m_mutex);
  const int id = m_nextListenerId++;
  m_listeners.emplace(id, std::move(listener));
  return id;
}

void ControlStore::RemoveListener(int id) {
  std::lock_guard lock(m_mutex);
  m_listeners.erase(id);
}

void ControlStore::Clear() {
  std::lock_guard lock(m_mutex);
  m_controls.clear();
}

ControlStore& GetControlStore() {
  // Never destroyed: workers may still write controls while the process ends.
  static ControlStore& s_store = *new ControlStore;
  return s_store;
}

std::string NormalizeToCrLf(std::string_view text) {
  std::string out;
  // Reserves one extra byte per 16 input bytes for the CR that each lone LF gains.
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // A CR followed by LF is copied once as CR LF, and the LF is skipped. For example,
      // "a\rb\nc\r\n" becomes "a\r\nb\r\nc\r\n".
      if (i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string CrLfToLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops only the CR of each CR LF; a lone CR stays, so "a\r\nb\rc" becomes "a\nb\rc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      continue;
    out += text[i];
  }
  return out;
}
