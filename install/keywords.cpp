// The keyword table the installer runs: the rows of the keyword tree
// (install/script/keyword_tree.h), each bound to the handler of its
// statement. A statement without a handler here fails the build.
#include "install/ops/statements.h"
#include "install/script/keyword_tree.h"
#include "install/script/statements.h"
#include "install/startup.h"
#include "install/ui/statements.h"

namespace {

struct InstallerHandlers {
  static constexpr StatementHandler handler(Statement statement) {
    switch (statement) {
      case STATEMENT_NONE: return nullptr;
      case STATEMENT_MAIN: return handle_main;
      case STATEMENT_PROMPT: return handle_prompt;
      case STATEMENT_MD: return handle_md;
      case STATEMENT_CD: return handle_cd;
      case STATEMENT_COPY: return handle_copy;
      case STATEMENT_JUMP: return handle_jump;
      case STATEMENT_RETURN: return handle_return;
      case STATEMENT_IF: return handle_if;
      case STATEMENT_END: return handle_end;
      case STATEMENT_COPYINFO: return handle_copyinfo;
      case STATEMENT_BEEP: return handle_beep;
      case STATEMENT_COPYRIGHT: return handle_copyright;
      case STATEMENT_DECODE: return handle_decode;
      case STATEMENT_RENAME: return handle_rename;
      case STATEMENT_SPAWN: return handle_spawn;
      case STATEMENT_OPENTEXT: return handle_opentext;
      case STATEMENT_CLOSETEXT: return handle_closetext;
      case STATEMENT_WRITETEXT: return handle_writetext;
      case STATEMENT_BRAND: return handle_brand;
    }
    return nullptr;
  }
};

}  // namespace

const KeywordEntry* keyword_table() { return KeywordTree<InstallerHandlers>::statements; }
