#pragma once
// The stack of open containers of one parse: each entry a container (its node
// when the parse builds a tree) and the parser's state for it. The first
// levels live inside the stack itself, so the parse of a small document
// allocates nothing for them; deeper levels go to the heap. The depth limit
// given at creation refuses a push beyond it, so hostile nesting ends the
// parse cleanly instead of building a tree too deep to walk.

#include <cstddef>
#include <cstdint>
#include <vector>

struct JsonTreeNode;

class JsonParseStack {
 public:
  struct Entry {
    JsonTreeNode* node = nullptr;
    int32_t state = 0;
    bool object = false;
  };

  explicit JsonParseStack(size_t maxEntries) : m_maxEntries(maxEntries) {}
  JsonParseStack(const JsonParseStack&) = delete;
  JsonParseStack& operator=(const JsonParseStack&) = delete;

  // False (nothing pushed) when the stack already holds maxEntries entries.
  bool Push(JsonTreeNode* node, int32_t state, bool object);
  // The top entry; an entry with no node when the stack is empty.
  Entry Peek() const { return m_count == 0 ? Entry{} : *Top(); }
  void SetTopState(int32_t state) {
    if (m_count != 0)
      Top()->state = state;
  }
  // Takes the top entry off; an entry with no node when the stack is empty.
  Entry Pop();
  size_t Count() const { return m_count; }
  bool Empty() const { return m_count == 0; }
  bool Full() const { return m_count >= m_maxEntries; }

 private:
  static constexpr size_t kInlineEntries = 16;

  Entry* Top() { return m_count <= kInlineEntries ? &m_inline[m_count - 1] : &m_deeper.back(); }
  const Entry* Top() const {
    return m_count <= kInlineEntries ? &m_inline[m_count - 1] : &m_deeper.back();
  }

  Entry m_inline[kInlineEntries];
  std::vector<Entry> m_deeper;  // the levels beyond the inline ones
  size_t m_count = 0;
  size_t m_maxEntries;
};
