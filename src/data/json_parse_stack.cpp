/*
 * A bounded stack of open containers whose first sixteen entries live inline and whose deeper
 * entries live in a vector.
 */
#include "data/json_parse_stack.h"

bool JsonParseStack::Push(JsonTreeNode* node, int32_t state, bool object) {
  if (m_count >= m_maxEntries)
    return false;
  if (m_count < kInlineEntries)
    m_inline[m_count] = {node, state, object};
  else
    m_deeper.push_back({node, state, object});
  ++m_count;
  return true;
}

JsonParseStack::Entry JsonParseStack::Pop() {
  if (m_count == 0)
    return {};
  const Entry top = *Top();
  // With 17 entries the top is m_deeper.back(), so only counts above sixteen pop the vector.
  if (m_count > kInlineEntries)
    m_deeper.pop_back();
  --m_count;
  return top;
}
