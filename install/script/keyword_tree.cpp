/*
 * Builds the keyword tree with null handlers, for callers that only read.
 */
#include "install/script/keyword_tree.h"

namespace {

struct NoHandlers {
  static constexpr StatementHandler handler(Statement) { return nullptr; }
};

}  // namespace

const KeywordEntry* keyword_rows() { return KeywordTree<NoHandlers>::statements; }
