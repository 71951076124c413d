/*
 * Walks an install script the way a run would go and reports what would fail or surprise, without
 * carrying anything out. A way through the script is a small state (reading place, return point,
 * directory strings, whether MAIN ran); an IF puts its second outcome on a stack of ways still to
 * walk, and a way stops where it meets a statement in a state seen there before. Each statement is
 * read into one shared context and recorder, checked, and then applied to the state or to the
 * reading place. Files that COPY and DECODE would install are gathered during the walk, so uses of
 * them are judged only after it. Without a kit the checks that need its files are left out.
 */
#include "tools/kit/check_script.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "install/script/blocks.h"
#include "install/script/codes.h"
#include "install/script/fields.h"
#include "install/script/jump.h"
#include "install/script/keyword_tree.h"
#include "install/script/statement_loop.h"
#include "install/script/tokenizer.h"
#include "platform/dos/names.h"
#include "platform/dos/process.h"
#include "platform/dos/resolve.h"
#include "tools/kit/check_flow.h"
#include "tools/kit/check_text.h"

namespace {

// Stands for no offset, no label and the end of a chain alike. Real offsets and indexes start at
// 0, so -1 cannot be mistaken for one.
constexpr int32_t kNone = -1;
// A statement is walked at most this many times, in different states (a
// routine once for each place that calls it), and the whole walk at most
// kStatementsWalked statements; past that the checker follows no more ways,
// and says so.
constexpr int kStatesPerStatement = 4096;
constexpr size_t kStatementsWalked = 2000000;
// The installer runs from the root of the kit's drive: its source root.
constexpr const char* kSourceRoot = "A:";
// Where relative names resolve when it is not a directory of the kit.
constexpr const char* kInstallDirectory = "<install>";
// Neither marker can equal a real directory, since DOS allows no '<' or '>' in a name. They must
// not be joined with a file name: ask cwd_on_kit() first.
constexpr const char* kUnknown = "<unknown>";
// PROMPT LIST keeps 39 entries; its dialog shows 3 headings of the 4 kept.
constexpr int kListEntriesKept = kListEntries - 1;
constexpr int kHeadingsShown = 3;

// Goes through shown() with its default limit, so script text in a message is cut to 40 bytes and
// cannot carry control codes to the terminal.
std::string quoted(std::string_view text) { return "'" + shown(text) + "'"; }

// Adds an "s" unless n is 1, so 0 gives "0 line ends". It suits only words with a regular plural.
std::string plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// Either slash counts, since DOS takes both as separators. The test for empty comes first because
// back() on an empty string is undefined.
bool ends_with_backslash(const std::string& s) { return !s.empty() && (s.back() == '\\' || s.back() == '/'); }

// The directory strings of one path through the script, as the installer
// joins them.
struct Places {
  // Joined in front of file names as it stands. CD SOURCE sets it even when the kit has no such
  // directory, while cwd then stays where it was, so the two can name different places.
  std::string source_dir;    // "" until CD SOURCE, then with its backslash
  std::string cwd = "A:\\";  // where COPY searches and a bare name resolves
  std::string install_dir;   // PROMPT DESTINATION's default, as it is stored
  // Set by MD INSTALL even when the root it takes over is empty. An empty dest_root alone
  // therefore does not tell whether MD INSTALL has run.
  bool have_dest_root = false;
  // The root is a copy of install_dir, with its backslash; dest_dir starts equal to it and MD DEST
  // or CD DEST replaces it. With the root C:\GAME\, CD DEST "DATA" gives the dest_dir
  // C:\GAME\DATA\.
  std::string dest_root, dest_dir;
  int32_t md_dest_at = kNone;   // the MD DEST that left dest_dir without a backslash
  bool source_refused = false;  // the last CD SOURCE named no directory of the kit

  // The identity of a Places for intern(): two with the same key become one. A field added to the
  // struct must be added here too, or ways that differ only in it are joined and one of them is
  // never checked. The \1 between the strings keeps the end of one from running into the start of
  // the next.
  std::string key() const {
    std::string k = source_dir + '\1' + cwd + '\1' + install_dir + '\1' + dest_root + '\1' + dest_dir + '\1';
    k += std::to_string(md_dest_at);
    k += have_dest_root ? 'r' : '-';
    k += source_refused ? 's' : '-';
    return k;
  }
  // dest_dir below dest_root, or null when it is not known there.
  std::optional<std::string> dest_relative() const {
    if (!have_dest_root || dest_dir.compare(0, dest_root.size(), dest_root) != 0) return std::nullopt;
    return dos::upper(dest_dir.substr(dest_root.size()));
  }
  bool cwd_on_kit() const { return cwd != kInstallDirectory && cwd != kUnknown; }
};

// One way through the script, at the start of a statement.
struct PathState {
  int32_t resume = 0;        // where the next statement is read
  int32_t ret = kNone;       // where RETURN goes on
  int32_t ret_site = kNone;  // the jump that wrote it
  // GOTO and CALL both write ret, so this flag is what lets go_back() tell a proper return from
  // one that goes back after a GOTO.
  bool ret_by_call = false;
  int32_t in_call = kNone;  // the CALL whose routine this is, not yet returned from
  bool main_seen = false;
  // Index into Checker::places_. The default 0 is the entry the constructor makes for the start of
  // the script.
  int places = 0;

  // Ways are joined when this holds, so the fields must be the whole of what later statements can
  // depend on. A new field also splits states: unless forget_dead() clears it where nothing reads
  // it, the walk may run into its limits.
  bool operator==(const PathState&) const = default;
};

// The statement being looked at.
struct Current {
  // Null when the words matched no statement; unknown() then deals with them and the rest of the
  // walk step is skipped.
  const KeywordEntry* row = nullptr;
  int32_t start = 0;  // its keyword
  int32_t end = 0;    // where reading goes on after it
  size_t words = 1;   // keyword and sub-keywords
  int args = 0;
  const KeywordEntry* path[3] = {};  // the rows of its words, down the tree

  // Takes the spelling from the keyword table, not from the script, and stops at the first missing
  // row or after three words, the size of path.
  std::string name() const {  // "IF SOURCE EXISTS"
    std::string n;
    for (size_t i = 0; i < words && i < 3 && path[i] != nullptr; ++i)
      n += (i == 0 ? "" : " ") + std::string(path[i]->name);
    return n;
  }
};

// A use of a name that the end of the walk judges, when every file the
// script installs is known.
struct Use {
  int32_t start, length;
  Statement statement;
  std::string name;
  // Index of the directories in force at this statement. They are kept with the use because the
  // walk has moved on by the time check_uses() judges it.
  int places;
};

// Where one IF found its block, as offsets in the script text. condition() adds an entry whenever
// a way reaches an IF that has a "{", so the same IF may be listed many times; check_if_sites()
// looks at its first entry.
struct IfSite {
  int32_t start;  // the IF keyword
  int32_t end;    // where the brace scan starts
  int32_t open;   // the first "{", or kNone
  int32_t close;  // the "}" that closes it, or kNone
};

// Keeps one finding for each pair of place and name, since a statement may be walked in thousands
// of states. The first one stays: a later way with other directories does not change its message.
class Findings {
 public:
  // Null when the same finding was made at the same place already.
  Diagnostic* add(Severity severity, const char* name, int32_t offset, int32_t length, std::string message,
                  std::string fix = "") {
    // Different names at one place are kept side by side: the same number can be told both as not
    // plain and as too large.
    if (!seen_.emplace(offset, name).second) return nullptr;
    // A length of 0 is raised to 1, so that there is always a place for the caret.
    list_.push_back({severity, name, offset, std::max(length, 1), std::move(message), std::move(fix), {}});
    // The pointer leads into the list, which moves when it grows. Add notes to the finding at
    // once, before the next add().
    return &list_.back();
  }
  // Lets a caller skip the work of building a message, such as the search for a similar name, when
  // the finding is there already.
  bool has(int32_t offset, const char* name) const { return seen_.count({offset, name}) != 0; }
  std::vector<Diagnostic> take() { return std::move(list_); }

 private:
  std::set<std::pair<int32_t, std::string>> seen_;
  std::vector<Diagnostic> list_;
};

// Kinds are packed from slot 0 on and closed by ARG_END. The bound by kArgSlots is needed for a
// spec that uses all its slots and has no room for an end mark.
int arg_count(uint16_t spec) {
  int n = 0;
  while (n < kArgSlots && arg_kind(spec, n) != ARG_END) ++n;
  return n;
}

// Serves one run over one script: construct it, call run() once, take the result. It keeps views
// and pointers into the text, which must stay alive as long as the checker does. The kit may be
// null and is not owned.
class Checker {
 public:
  Checker(std::string_view text, KitDisk* kit)
      : text_(text),
        rows_(keyword_rows()),
        layout_(text),
        labels_(text.data(), static_cast<int32_t>(text.size())),
        kit_(kit),
        recorder_(text.data()),
        context_(context_at(text, 0)),
        probe_(context_at(text, 0)) {
    // The starting directories take index 0, which a fresh PathState refers to. Their key is
    // entered as well, so that intern() finds this entry and does not make a second one.
    places_.emplace_back();
    place_ids_.emplace(places_[0].key(), 0);
    // Both maps keep pointers into the layout's list, so that list must not change while the
    // checker lives.
    for (const LabelDefinition& l : layout_.labels()) {
      if (l.quoted) continue;
      label_at_.emplace(l.start, &l);
      // emplace() leaves an existing entry alone, so a label defined twice keeps its first
      // definition, the one a jump goes to.
      first_label_.emplace(l.name, &l);
    }
  }

  std::vector<Diagnostic> run() {
    // The flow asks target_of() for the jump targets, so it and the walk agree on where a label
    // leads. It must be ready before the first walk, because first_visit() maps reading places to
    // statements through it.
    flow_.emplace(text_, rows_, [this](const char* label) { return target_of(label); });
    visits_.assign(flow_->statements(), 0);
    state_at_.assign(flow_->statements(), kNone);
    states_.reserve(2 * flow_->statements());
    // The first way: offset 0, no return point, MAIN not run, directories number 0.
    work_.push_back(PathState{});
    // Taken from the back, so the other outcome of the latest IF is walked first. The order
    // decides which way gets to word a finding that several ways would make.
    while (!work_.empty()) {
      PathState s = work_.back();
      work_.pop_back();
      walk(s);
    }
    // The IF sites and file uses have to wait until work_ is empty: an install statement on the
    // last way walked may still supply the file that an early SPAWN names.
    check_if_sites();
    check_uses();
    check_label_definitions();
    if (truncated_)
      found_.add(Severity::note, "", kNone, 0,
                 "the script has more ways through it than the checker follows: it walked " +
                     std::to_string(states_.size()) + " statements, at most " + std::to_string(kStatesPerStatement) +
                     " times each, and checked what they reach");
    return found_.take();
  }

 private:
  // ---- the walk ----

  void position(int32_t offset) {
    // The three fields must change together. After a read, current stands on the token and advance
    // is its length; with advance at 0 the next read begins exactly at the offset given.
    context_.current = context_.text_start + offset;
    context_.remaining = context_.text_length - offset;
    context_.advance = 0;
  }

  // A context that reads on from where `c` would, for a look ahead.
  ScriptContext& probe_after(const ScriptContext& c) {
    // Copies only the reading position, so a look ahead leaves the token and arguments in context_
    // untouched. The same probe_ is handed out on each call, so a second look ahead overwrites the
    // first.
    probe_.current = c.current;
    probe_.remaining = c.remaining;
    probe_.advance = c.advance;
    return probe_;
  }

  // The state as it matters at statement `i`: what nothing will read
  // before it is written again is forgotten, so that ways join.
  void forget_dead(PathState& s, int32_t i) const {
    // Suppose two ways reach a statement with the return points 100 and 240. If no RETURN can read
    // them from here, both become kNone and the second way joins the first; otherwise the rest of
    // the script would be walked once for each. The two fields beside ret only describe it, so
    // they go with it.
    if (!flow_->return_point_read(i)) {
      s.ret = kNone;
      s.ret_site = kNone;
      s.ret_by_call = false;
    }
    // Asked apart from the return point, because a CALL reads in_call as well, to warn of a call
    // inside a routine.
    if (!flow_->routine_read(i)) s.in_call = kNone;
  }

  // False when the way joins one walked before. Only the end of the text is
  // no statement of the flow, where reading stops at once; any other place
  // that is none is walked once, so that no way can turn there for ever.
  bool first_visit(PathState& s) {
    const int32_t i = flow_->statement_at(s.resume);
    if (i == Flow::kNoStatement) {
      if (s.resume == static_cast<int32_t>(text_.size())) return true;
      // A second arrival is dropped without comparing its state, so something may go unchecked.
      // Setting truncated_ makes run() say so.
      if (!outside_flow_.insert(s.resume).second) {
        truncated_ = true;
        return false;
      }
      return true;
    }
    // Must come before the comparison, or states that differ only in dead fields never match. The
    // state is changed in place, so the way also goes on without them.
    forget_dead(s, i);
    // Head of the list of states walked from this statement, newest first. It is a reference, so
    // the assignment further down changes state_at_ itself.
    int32_t& chain = state_at_[static_cast<size_t>(i)];
    for (int32_t k = chain; k != kNone; k = states_[static_cast<size_t>(k)].second) {
      if (states_[static_cast<size_t>(k)].first == s) {
        // Tells walk() which state was met again, so that it can see whether this way has closed a
        // loop on itself.
        joined_ = k;
        return false;
      }
    }
    uint16_t& visits = visits_[static_cast<size_t>(i)];
    // Both limits end the way quietly, with joined_ still kNone, so walk() does not take a cut for
    // an endless loop.
    if (visits >= kStatesPerStatement || states_.size() >= kStatementsWalked) {
      truncated_ = true;
      return false;
    }
    ++visits;
    // The old head must be stored before it is replaced. If state 5 and later state 9 belong to
    // one statement, the head is 9, states_[9] points to 5 and states_[5] holds kNone.
    states_.emplace_back(s, chain);
    chain = static_cast<int32_t>(states_.size()) - 1;
    return true;
  }

  // Gives equal directory strings the same small number, so states compare without comparing
  // strings. The new index is the size before the push. push_back may move the entries, so a
  // method that changes the directories works on a copy of its Places, and a reference into
  // places_ must not be used after this call.
  int intern(const Places& p) {
    auto [it, added] = place_ids_.emplace(p.key(), static_cast<int>(places_.size()));
    if (added) places_.push_back(p);
    return it->second;
  }

  // Follows one way from `s` until it ends or joins a way walked before.
  void walk(PathState s) {
    position(s.resume);
    // The flag may be left over from the way walked before.
    ended_by_quote_ = false;
    Current last;
    last.start = s.resume;
    last.end = s.resume;
    bool have_last = false;
    // Where the unknown word before this statement ended, if one did: the
    // words after an unknown keyword are its arguments, read as keywords.
    int32_t after_unknown = kNone;
    // The states walked since the last IF: a way that comes back to one of
    // them has nothing on its way that could leave.
    int32_t since_if = static_cast<int32_t>(states_.size());
    for (;;) {
      s.resume = resume_offset(context_);
      joined_ = kNone;
      if (!first_visit(s)) {
        // States are numbered in the order they are walked, so a joined one at or past since_if
        // was walked by this very way after its last IF. With since_if at 12, coming back to state
        // 14 is a loop without an exit; coming back to state 8 is not reported, since an IF or
        // another way lies between.
        if (joined_ >= since_if && have_last) endless_loop(last, states_[static_cast<size_t>(joined_)].first.resume);
        return;
      }
      // The recorder must hold one statement only: the code below takes reads()[0] for its keyword
      // and counts the arguments from the back.
      recorder_.clear();
      const int got = next_token(&context_, &recorder_);
      // The first word is looked at before the statement is recognised, and the later call starts
      // at read 1, so no read is looked at twice.
      const bool swallowed = check_reads(0, nullptr);
      if (got == 0) {
        // An unclosed comment, or a quoted argument that took the rest of the script, has been
        // told as the cause already, so no missing END is reported on top of it.
        if (!swallowed && !ended_by_quote_) ran_off_end(have_last ? &last : nullptr, s.resume);
        return;
      }
      ended_by_quote_ = false;
      Current c;
      c.start = recorder_.reads()[0].start;
      c.row = recognise_statement(&context_, rows_, &recorder_);
      c.end = resume_offset(context_);
      if (c.row != nullptr) {
        c.args = arg_count(c.row->arg_spec);
        // The recorder holds the keyword, its sub-keywords and then the arguments. IF SOURCE
        // EXISTS "X" makes 4 reads with 1 argument, so 3 words. An argument the script ended
        // before still counts as a read, with result 0, which is what cut_off() looks for.
        c.words = recorder_.reads().size() - static_cast<size_t>(c.args);
        const KeywordEntry* table = rows_;
        for (size_t i = 0; i < c.words && i < 3 && table != nullptr; ++i) {
          c.path[i] = find_row(table, recorder_.reads()[i].text.c_str());
          table = c.path[i] != nullptr ? c.path[i]->subtable : nullptr;
        }
      }
      const bool cut_by_comment = check_reads(1, c.row);

      if (c.row == nullptr) {
        if (unknown(c, after_unknown, have_last ? &last : nullptr)) return;
        const Read& word = recorder_.reads().back();
        // Moves on with each further unknown word, so a run of words on one line is covered by the
        // first finding. A brace resets it, because what follows a brace is a new statement.
        after_unknown = word.text == "}" || word.text == "{" ? kNone : word.start + word.length;
        continue;
      }
      after_unknown = kNone;
      // Must precede check_arguments() and statement(), which take it that all arguments were
      // read.
      if (cut_off(c, cut_by_comment)) return;
      check_arguments(c);
      last = c;
      have_last = true;
      // The statement may move the reading place, as a jump or an IF does; the next turn of the
      // loop reads on from wherever it left context_.
      if (!statement(c, s)) return;
      // The other outcome of an IF may lead out of a loop, so states walked before it no longer
      // prove that the loop is endless.
      if (c.row->statement == STATEMENT_IF) since_if = static_cast<int32_t>(states_.size());
    }
  }

  // Points at the statement the loop comes back to and names the last one before it in a note.
  // back_to may stand before blanks, comments or labels, so one token is read to find where the
  // statement itself begins.
  void endless_loop(const Current& last, int32_t back_to) {
    // Reading goes on there with the statement after the white space.
    ScriptContext& probe = probe_after(context_);
    probe.current = probe.text_start + back_to;
    probe.remaining = probe.text_length - back_to;
    probe.advance = 0;
    // Without a word there, the finding would have no place to point at.
    if (next_token(&probe) != 1) return;
    const auto at = static_cast<int32_t>(probe.current - probe.text_start);
    Diagnostic* d = found_.add(Severity::error, "endless-loop", at, probe.advance,
                               "the script comes round to this statement again as it was, and no IF on the way can "
                               "leave the loop: the installer runs it for ever",
                               "give the loop a way out: an IF whose block jumps out of it, or an END");
    if (d != nullptr)
      d->notes.push_back({last.start, static_cast<int32_t>(last.name().size()),
                          "after this " + last.name() + " it comes round again"});
  }

  // ---- what the tokenizer passed ----

  // Looks at the reads from `from` on. True when the script ended inside a
  // comment (reported).
  bool check_reads(size_t from, const KeywordEntry* row) {
    bool ended = false;
    // Reads from this index on are arguments. With no row nothing counts as one, and SIZE_MAX is
    // past every index. The index runs over all reads of the statement, whatever from is.
    const size_t words = row ? recorder_.reads().size() - static_cast<size_t>(arg_count(row->arg_spec)) : SIZE_MAX;
    for (size_t i = from; i < recorder_.reads().size(); ++i) {
      const Read& r = recorder_.reads()[i];
      const bool argument = i >= words;
      for (const Skip& skip : recorder_.skips_of(r)) {
        // A colon word before the first read is a proper label. Before a later read it was meant
        // as an argument, and the next word has taken its place.
        if (skip.kind == Skip::label) {
          // A label before a statement is what labels are for.
          if (i > 0) colon_argument(skip, recorder_, i, "");
        } else {
          ended |= !skip.closed;
          comment(skip, argument);
        }
      }
      // A read that met the end of the text has no word to look at, but what was skipped before it
      // has been checked above.
      if (r.result == 1) token(r);
    }
    return ended;
  }

  // Reports a comment without its end, a // comment that runs over a lone line feed, and an
  // argument whose text begins with comment marks. The first of these returns early, since the
  // rest of the script is gone and the other findings would only repeat it.
  void comment(const Skip& skip, bool argument) {
    const int32_t end = skip.start + skip.length;
    const int lines = line_feeds(text_, skip.start, end);
    if (!skip.closed) {
      if (skip.kind == Skip::line_comment) {
        found_.add(Severity::error, "unclosed-comment", skip.start, 2,
                   "no CR LF after this // comment: the installer takes the rest of the script (" +
                       plural(lines, "line end") + ") as the comment and ends here",
                   "a // comment ends only at CR LF: save the script with CR LF line ends, or write /* */");
        return;
      }
      // A NUL inside the skipped part changes what the message calls swallowed. Its offset is
      // counted from the start of the script, not of the comment.
      const void* nul = std::memchr(text_.data() + skip.start, '\0', static_cast<size_t>(skip.length));
      std::string what = "the rest of the script (" + plural(lines, "line end") + ")";
      if (nul != nullptr) {
        const auto at = static_cast<int32_t>(static_cast<const char*>(nul) - text_.data());
        what = "everything up to the NUL byte at offset " + std::to_string(at);
      }
      found_.add(Severity::error, "unclosed-comment", skip.start, 2,
                 "this /* comment is never closed: it swallows " + what + ", and the script ends here",
                 "close it with */ (comments nest: each /* needs its own */)");
      return;
    }
    if (skip.kind == Skip::line_comment) {
      // A lone line feed does not end a // comment.
      int32_t lone = kNone;
      for (int32_t i = skip.start; i < end - 1; ++i) {
        // In "// a", LF, "BEEP", CR LF the LF after the a has no CR before it, so BEEP is part of
        // the comment. The first such place is enough for the warning.
        if (text_[static_cast<size_t>(i)] == '\n' && (i == 0 || text_[static_cast<size_t>(i) - 1] != '\r')) {
          lone = i;
          break;
        }
      }
      if (lone != kNone) {
        std::string swallowed;
        if (auto k = keyword_line_within(text_, skip.start, end)) swallowed = ", with the " + k->keyword + " in it,";
        found_.add(Severity::warning, "line-comment-lf", skip.start, 2,
                   "this // comment runs past the end of its line: it ends only at CR LF, and this line ends in a "
                   "lone line feed; the installer skips " +
                       plural(lines, "line end") + swallowed + " up to the next CR LF",
                   "save the script with CR LF line ends, or write /* */");
      }
    }
    // Here the skipped part begins with a quote: the script has "//TEXT" where text was meant. The
    // length 3 puts the caret under the quote and the two comment marks.
    if (text_[static_cast<size_t>(skip.start)] == '"' && argument) {
      found_.add(Severity::warning, "comment-argument", skip.start, 3,
                 "this text begins with " + std::string(text_.substr(static_cast<size_t>(skip.start) + 1, 2)) +
                     ", so the installer reads a comment from its opening quote and takes the next word as the "
                     "argument",
                 "begin the text with another character");
    }
  }

  // Tells of a word or text that ended in a colon where an argument was due. A caller that knows
  // the effect passes it in dropped; otherwise the read at index read is named as the word taken
  // in its place, if there was one.
  void colon_argument(const Skip& skip, const Recorder& recorder, size_t read, const std::string& dropped) {
    std::string taken = dropped;
    if (taken.empty() && read < recorder.reads().size() && recorder.reads()[read].result == 1)
      taken = ", and takes " + quoted(recorder.reads()[read].text) + " instead";
    std::string_view label = text_.substr(static_cast<size_t>(skip.start), static_cast<size_t>(skip.length));
    if (!label.empty() && label.front() == '"') {
      // The closing quote is looked for only after the opening one is gone, so a lone quote is not
      // stripped twice.
      label.remove_prefix(1);
      if (!label.empty() && label.back() == '"') label.remove_suffix(1);
    }
    found_.add(Severity::warning, "colon-argument", skip.start, skip.length,
               quoted(label) + " ends with a colon: the installer takes it for a label and skips it" + taken,
               "end the text with another character: a colon that is its last character, blanks aside, makes a "
               "label");
  }

  void token(const Read& r) {
    const std::string_view raw = text_.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.length));
    if (r.quoted) {
      // The length includes the quotes. A lone quote at the end of the script has length 1, and
      // without the test for 2 its opening quote would pass for the closing one.
      const bool closed = r.length >= 2 && raw.back() == '"';
      const int32_t end = r.start + r.length;
      const int lines = line_feeds(text_, r.start, end);
      if (!closed) {
        std::string swallowed;
        if (auto k = keyword_line_within(text_, r.start, end))
          swallowed = ", the " + k->keyword + " on line " + std::to_string(line_of(k->offset)) + " with it";
        // Remembered so that unknown() does not report the same text a second time as an unknown
        // keyword.
        unclosed_quotes_.insert(r.start);
        found_.add(Severity::error, "unclosed-quote", r.start, 1,
                   "this quote is never closed: the text runs to the end of the script (" + plural(lines, "line end") +
                       swallowed + "), and the script ends after it",
                   "close the quote on its line");
        ended_by_quote_ = true;
      } else if (lines > 0) {
        const int32_t close = end - 1;
        const std::string where =
            "line " + std::to_string(line_of(close)) + ", column " + std::to_string(column_of(close));
        // A line inside the text that begins with a keyword suggests a forgotten quote, so this is
        // an error. Without one the text may well be meant to run over lines, and only a warning
        // is given.
        if (auto k = keyword_line_within(text_, r.start, close)) {
          unclosed_quotes_.insert(r.start);
          found_.add(Severity::error, "unclosed-quote", r.start, 1,
                     "this quote is not closed on its line: the text runs on to the quote on " + where +
                         ", and swallows the " + k->keyword + " on line " + std::to_string(line_of(k->offset)),
                     "close the quote on its line");
        } else {
          found_.add(Severity::warning, "multiline-text", r.start, 1,
                     "this quoted text runs over " + plural(lines, "line end") + " to the quote on " + where +
                         ": the installer takes it as one text, line ends included",
                     "close the quote on its line; WRITETEXT writes a line end for each ^");
        }
      }
    }
    // Takes off the opening quote and the closing one if it is there: of the 4 bytes "ab" it keeps
    // 4 - 1 - 1 = 2, and of the 3 bytes "ab without its end 3 - 1 - 0 = 2.
    const std::string_view content =
        r.quoted ? raw.substr(1, raw.size() - 1 - (raw.size() >= 2 && raw.back() == '"')) : raw;
    // The length is counted up to a NUL, if there is one. find() gives the largest size_t when
    // there is none, so the minimum is then the whole content.
    const size_t length = std::min(content.size(), content.find('\0'));
    // One byte of kLineSize is left for the NUL that ends the stored text.
    if (length > static_cast<size_t>(kLineSize - 1)) {
      found_.add(Severity::warning, "long-token", r.start, r.length,
                 "this " + std::string(r.quoted ? "text" : "word") + " is " + std::to_string(length) +
                     " characters long: the installer keeps the first " + std::to_string(kLineSize - 1) +
                     " and drops the rest",
                 "keep each word and quoted text to " + std::to_string(kLineSize - 1) + " characters");
    }
    const size_t open = r.text.find('{'), close = r.text.find('}');
    if (!r.quoted && r.text.size() > 1 && (open != std::string::npos || close != std::string::npos)) {
      // npos is the largest value, so the minimum is the brace that is there, or the first of the
      // two. For {BEEP the brace is { and the rest is BEEP. A brace alone never gets here.
      const size_t at = std::min(open, close);
      const std::string brace(1, r.text[at]);
      std::string rest = r.text;
      rest.erase(at, 1);
      found_.add(
          Severity::warning, "glued-brace", r.start, r.length,
          "'" + brace + "' glued to " + quoted(rest) + ": the installer reads " + quoted(r.text) + " as one word",
          "put white space between '" + brace + "' and its neighbours");
    }
  }

  // ---- statements ----

  // An unknown keyword or sub-keyword. True when the way ends here.
  bool unknown(const Current& c, int32_t after_unknown, const Current* last) {
    // Reading stops at the word that matches no row, so the last read is the unknown one and those
    // before it are keywords that matched.
    const Read& word = recorder_.reads().back();
    if (word.result == 0) {
      found_.add(Severity::error, "cut-off", c.start, recorder_.reads()[0].length,
                 "the script ends after " + quoted(recorder_.reads()[0].text) +
                     " without its second word: the installer drops it",
                 "complete the statement");
      return true;
    }
    // One read means that the statement's first word is unknown; more mean a known keyword with an
    // unknown sub-keyword, which gets other words and other suggestions.
    const bool top = recorder_.reads().size() == 1;
    // Passed over without a finding: when an IF holds, its block is walked statement by statement
    // and this brace is what stands at its end.
    if (top && word.text == "}") return false;
    if (top && word.text == "{") {
      found_.add(Severity::warning, "stray-brace", word.start, 1,
                 "'{' that opens no IF block: the installer skips it and runs what follows",
                 "remove it, or put it after an IF condition");
      return false;
    }
    // The words after an unknown keyword are told with it: its texts, and the
    // words on its line. A word on a line of its own is a statement of its own.
    if (top && after_unknown != kNone &&
        (word.quoted ||
         text_.substr(static_cast<size_t>(after_unknown), static_cast<size_t>(word.start - after_unknown)).find('\n') ==
             std::string_view::npos))
      return false;
    // Told already, on another way here.
    if (found_.has(word.start, "unknown-keyword")) return false;
    // The quote is the fault, told already.
    if (top && word.quoted && unclosed_quotes_.count(word.start)) return false;
    std::string fix;
    if (word.text.find('"') != std::string::npos) fix = "a '\"' inside a word: is a quote before it missing or extra?";
    if (top) {
      const std::string guess = nearest(word.text, keyword_names(rows_));
      if (fix.empty() && !guess.empty()) fix = "write " + guess;
      std::string message;
      if (word.quoted) {
        message = "text " + quoted(word.text) + " where a statement should begin: the installer skips it";
        // A text right behind a statement is often one argument too many. The test of the places
        // is needed because after a jump the last statement walked can stand further on in the
        // script than this text.
        if (last != nullptr && last->row != nullptr && last->args > 0 && last->end <= word.start && fix.empty())
          fix = "is it one argument too many for the " + last->name() + " on line " +
                std::to_string(line_of(last->start)) + ", which takes " + plural(last->args, "argument") + "?";
      } else {
        message = "unknown keyword " + quoted(word.text) +
                  ": the installer skips it and reads its argument as the next keyword";
      }
      found_.add(Severity::error, "unknown-keyword", word.start, word.length, message, fix);
      return false;
    }
    // The owner is the table of the last keyword that matched.
    const KeywordEntry* table = rows_;
    std::string owner;
    // Stops before the last read, which is the unknown word. For MD with an unknown second word
    // the owner becomes MD and table the list of its sub-keywords, from which the suggestion is
    // taken.
    for (size_t i = 0; i + 1 < recorder_.reads().size(); ++i) {
      const KeywordEntry* row = find_row(table, recorder_.reads()[i].text.c_str());
      if (row == nullptr || row->subtable == nullptr) break;
      owner += (owner.empty() ? "" : " ") + std::string(row->name);
      table = row->subtable;
    }
    std::vector<std::string> names = keyword_names(table);
    const std::string guess = nearest(word.text, names);
    if (fix.empty()) {
      std::string list;
      for (size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
      fix = guess.empty() ? owner + " takes " + list : "write " + owner + " " + guess;
    }
    found_.add(Severity::error, "unknown-keyword", word.start, word.length,
               "unknown word " + quoted(word.text) + " after " + owner + ": the installer skips " + owner + " " +
                   shown(word.text) + " and reads the next word as a keyword",
               fix);
    return false;
  }

  // A statement the end of the text cut short. True when the way ends here.
  bool cut_off(const Current& c, bool by_comment) {
    // Counts the arguments that were there before the script ended, for the message.
    int read = 0;
    bool ended = false;
    for (size_t i = c.words; i < recorder_.reads().size(); ++i) {
      if (recorder_.reads()[i].result == 0) {
        ended = true;
        break;
      }
      ++read;
    }
    if (!ended) return false;
    // An unclosed comment that ate the arguments has been reported as the cause. The way ends all
    // the same.
    if (!by_comment)
      found_.add(Severity::error, "cut-off", c.start, recorder_.reads()[0].length,
                 "the script ends inside this " + c.name() + ": it takes " + plural(c.args, "argument") +
                     " and the text ends after " + std::to_string(read) + "; the installer runs it with " +
                     quoted(context_.token) + " in the place of each one missing",
                 "complete the statement");
    return true;
  }

  // The arguments follow the words in the recorder. Valid for i below c.args, once cut_off() has
  // found none of them missing.
  const Read& arg_read(const Current& c, int i) const { return recorder_.reads()[c.words + static_cast<size_t>(i)]; }

  // Labels may share their name with a keyword, so these arguments are spared the keyword-argument
  // warning. For PROMPT LIST they are the labels of its headings (1) and its entries (2).
  bool is_label_argument(const Current& c, int i) const {
    const uint16_t code = c.row->code;
    return (code == CODE_GOTO || code == CODE_CALL) || (code == CODE_PROMPT_LIST && (i == 1 || i == 2));
  }

  void check_arguments(const Current& c) {
    for (int i = 0; i < c.args; ++i) {
      const Read& r = arg_read(c, i);
      const std::string& text = r.text;
      // Only a bare brace is a fault; in quotes it is ordinary text. The remaining tests are
      // skipped for a swallowed brace, as they would only report its consequences.
      if (!r.quoted && (text == "{" || text == "}")) {
        found_.add(Severity::error, "brace-argument", r.start, 1,
                   c.name() + " takes this '" + text + "' as its argument " + std::to_string(i + 1) + " of " +
                       std::to_string(c.args) + ": the statement swallows the brace" +
                       (text == "{" ? ", and an IF looks for a later '{'" : ""),
                   "give " + c.name() + " all its " + plural(c.args, "argument"));
        continue;
      }
      if (arg_kind(c.row->arg_spec, i) == ARG_NUMBER) {
        // A bare word equal to a keyword suggests that an argument was left out and the next
        // statement was taken for it: in a row of two lines the second one's keyword lands here.
        // Quotes show that the text is meant.
        number(c, r);
      } else if (!r.quoted && !is_label_argument(c, i) && find_row(rows_, text.c_str()) != nullptr) {
        found_.add(Severity::warning, "keyword-argument", r.start, r.length,
                   c.name() + " takes the keyword " + quoted(text) + " as its argument: the installer does not run it",
                   "is an argument of " + c.name() + " missing? Quote the text if it is meant");
      }
    }
  }

  // A numeric argument: its value as the installer reads it.
  void number(const Current& c, const Read& r) {
    // Works out the value as written in 64 bits and sets it against script_number(), which gives
    // what the installer gets in 16 bits.
    const std::string& text = r.text;
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const size_t digits_from = at;
    int64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Stops growing once it reaches 2 to the 40th, so the next step stays far below the 64-bit
      // limit however many digits follow. That is already beyond the ranges tested below.
      if (value < int64_t{1} << 40) value = value * 10 + (text[at] - '0');
      ++at;
    }
    if (negative) value = -value;
    const int16_t read = script_number(text.c_str());
    // Covers an empty text and a sign alone as well. It returns because there is no value whose
    // range could be tested.
    if (at == digits_from) {
      found_.add(Severity::warning, "not-a-number", r.start, r.length,
                 quoted(text) + " is not a number: " + c.name() + " reads it as 0", "write a decimal number");
      return;
    }
    // Does not return: a number with other characters behind it can be out of range too, and both
    // are told.
    if (at < text.size()) {
      found_.add(Severity::warning, "not-a-number", r.start, r.length,
                 quoted(text) + " is not a plain number: " + c.name() + " reads it as " + std::to_string(read) +
                     " and ignores the rest",
                 "write a decimal number alone");
    }
    const uint16_t code = c.row->code;
    // This number is used without a sign, so -1 would test for 65535 KB; the cast of the signed
    // 16-bit value shows just that.
    if (code == CODE_IF_DEST_FREE) {
      if (value < 0 || value > 0xFFFF)
        found_.add(Severity::error, "number-overflow", r.start, r.length,
                   quoted(text) + " does not fit 16 bits: IF DEST FREE tests for " +
                       std::to_string(static_cast<uint16_t>(read)) + " KB",
                   "IF DEST FREE takes 0 to 65535 kilobytes");
    } else if (code == CODE_IF_SOURCE_DRIVE || code == CODE_IF_DEST_DRIVE) {
      // Only the low byte is compared, so 321 tests for 321 - 256 = 65, the letter code of A.
      if (value < 0 || value > 0xFF)
        found_.add(Severity::error, "number-overflow", r.start, r.length,
                   quoted(text) + " does not fit 8 bits: " + c.name() + " tests for " +
                       std::to_string(static_cast<uint8_t>(read)),
                   "a drive is 65 to 90 as a letter code (65 is A) or 1 to 26 as a number (1 is A)");
    } else if (value < -32768 || value > 32767) {
      found_.add(Severity::error, "number-overflow", r.start, r.length,
                 quoted(text) + " does not fit 16 bits: the installer reads it as " + std::to_string(read),
                 "use a number from -32768 to 32767");
    }
  }

  // Runs the statement on the way `s`. False when the way ends here.
  bool statement(const Current& c, PathState& s) {
    // Applies the statement to the state. False ends the way: after END, after a jump to a label
    // that is not there, and after an IF without a block.
    switch (c.row->statement) {
      // Never cleared again on this way. It belongs to the state, so one way to a statement can
      // have run MAIN while another has not.
      case STATEMENT_MAIN: s.main_seen = true; return true;
      case STATEMENT_PROMPT: prompt(c, s); return true;
      case STATEMENT_MD: make_directory(c, s); return true;
      case STATEMENT_CD: change_directory(c, s); return true;
      case STATEMENT_COPY: copy(c, s); return true;
      case STATEMENT_JUMP: return jump(c, s);
      case STATEMENT_RETURN: go_back(c, s); return true;
      case STATEMENT_IF: return condition(c, s);
      case STATEMENT_END: closing_text(c); return false;
      case STATEMENT_COPYRIGHT: before_main(c, s); return true;
      case STATEMENT_DECODE: decode(c, s); return true;
      case STATEMENT_RENAME: rename(c, s); return true;
      case STATEMENT_SPAWN:
      case STATEMENT_BRAND:
        if (c.row->statement == STATEMENT_BRAND && context_.args[1][0] == '\0')
          found_.add(Severity::warning, "brand-empty-marker", c.start, recorder_.reads()[0].length,
                     "BRAND with an empty marker: an empty marker matches nothing, and the file is not changed",
                     "give the text to look for as the second argument");
        // Only noted here, with the directories of this moment. Whether the file exists is decided
        // after the walk, when the installed files of the other ways are known too.
        uses_.push_back({arg_read(c, 0).start, arg_read(c, 0).length, c.row->statement, context_.args[0], s.places});
        return true;
      // These change nothing that the walk keeps track of; their arguments have been checked
      // before.
      case STATEMENT_NONE:
      case STATEMENT_COPYINFO:
      case STATEMENT_BEEP:
      case STATEMENT_OPENTEXT:
      case STATEMENT_CLOSETEXT:
      case STATEMENT_WRITETEXT: return true;
    }
    return true;
  }

  // Only warns and leaves the state alone, so the way goes on as if the prompt had been passed
  // without an answer.
  void before_main(const Current& c, const PathState& s) {
    if (s.main_seen) return;
    found_.add(Severity::warning, "prompt-before-main", c.start, recorder_.reads()[0].length,
               c.name() +
                   " before MAIN: without the installer's window no dialog opens, and the answer stays none "
                   "(IF OK, IF CANCEL and IF BACKUP are all false)",
               "run MAIN \"title\" first");
  }

  void prompt(const Current& c, PathState& s) {
    const uint16_t code = c.row->code;
    // Returns before the MAIN check: these two show no dialog with or without a window.
    if (code == CODE_PROMPT_SOURCE || code == CODE_PROMPT_DEVICE) {
      found_.add(Severity::warning, "prompt-no-dialog", c.start, recorder_.reads()[0].length,
                 c.name() + " has no dialog: the installer shows nothing, and the answer stays none",
                 "use PROMPT DISK to ask for a disk, PROMPT LIST for a choice");
      return;
    }
    before_main(c, s);
    // Before MAIN no dialog opens, so install_dir stays as it is and a later MD INSTALL reports it
    // as empty.
    if (code == CODE_PROMPT_DESTINATION && s.main_seen) {
      Places p = places_[static_cast<size_t>(s.places)];
      // The default stands in for the answer the user will give. A further PROMPT DESTINATION on
      // the same way keeps the directory of the first.
      if (p.install_dir.empty()) {
        char stored[kLineSize];
        copy_field(stored, kLineSize, context_.args[0]);
        upper_trim(stored);
        std::string dir = stored;
        if (!ends_with_backslash(dir)) dir += '\\';
        // One byte of kPathSize is for the NUL, hence the limit of kPathSize - 1. The advice says
        // kPathSize - 2 because the backslash added above takes one more when the default has
        // none.
        if (dir.size() > static_cast<size_t>(kPathSize - 1)) {
          const Read& r = arg_read(c, 0);
          found_.add(Severity::warning, "path-too-long", r.start, r.length,
                     "the default is " + std::to_string(dir.size()) + " characters with its backslash, over " +
                         std::to_string(kPathSize - 1) +
                         ": the dialog refuses it with a beep until the user "
                         "shortens it",
                     "offer a default of at most " + std::to_string(kPathSize - 2) + " characters");
        }
        p.install_dir = dir;
        s.places = intern(p);
      }
    }
    if (code == CODE_PROMPT_LIST) prompt_list(c);
  }

  void prompt_list(const Current& c) {
    const int16_t slot = context_.numbers[0];
    // The message spells the range out as 0 to 16, so it has to be changed together with
    // kSelectionSlots, here and in condition().
    if (slot < 0 || slot >= kSelectionSlots) {
      const Read& r = arg_read(c, 0);
      found_.add(Severity::warning, "select-slot", r.start, r.length,
                 "slot " + std::to_string(slot) + " is outside 0 to 16: PROMPT LIST stores the choice nowhere",
                 "use a slot from 0 to 16");
    }
    // Entries first, then headings, as the installer reads them.
    list_routine(c, 2, "entries", kListEntriesKept);
    list_routine(c, 1, "headings", kHeadingsShown);
  }

  // Reads a PROMPT LIST routine as the installer does: the words after the
  // label, up to a word RETURN.
  void list_routine(const Current& c, int arg, const char* what, int kept) {
    const Read& r = arg_read(c, arg);
    const std::string label = context_.args[arg];
    const int32_t target = target_of(label);
    // A missing label does not end the way, unlike a jump to one: PROMPT LIST goes on with an
    // empty list.
    if (target == kNone) {
      missing_label(r, label,
                    "PROMPT LIST finds no label " + quoted(label + ":") + " for its " + what +
                        ": the list gets none, and the script goes on after the statement");
      return;
    }
    misplaced_label(r, label, target, "PROMPT LIST");
    // A context and recorder of its own: the script goes on behind PROMPT LIST, so context_ must
    // not move, and the recorder still holds the statement's arguments.
    ScriptContext routine = context_at(text_, target);
    Recorder recorder(text_.data());
    int count = 0;
    bool returned = false;
    while (next_token(&routine, &recorder) != 0) {
      // Compared in upper case, so a return in small letters ends the list too.
      if (dos::upper(routine.token) == "RETURN") {
        returned = true;
        break;
      }
      // A bare word and a quoted text each count as one item. A word taken for a label is skipped
      // by the tokenizer and so is not counted; it is reported below.
      ++count;
    }
    for (const Read& read : recorder.reads()) {
      for (const Skip& skip : recorder.skips_of(read)) {
        if (skip.kind == Skip::label) {
          colon_argument(skip, recorder, 0, ", and PROMPT LIST drops it from its " + std::string(what));
        } else {
          comment(skip, false);
        }
      }
      if (read.result == 1) token(read);
    }
    if (!returned) {
      found_.add(Severity::warning, "list-no-return", r.start, r.length,
                 "no RETURN after " + quoted(label + ":") +
                     ": PROMPT LIST takes every word to the end of the "
                     "script as one of its " +
                     what,
                 "end the routine with RETURN");
    }
    // what is both the word for the message and the choice of the case, so callers must pass
    // exactly "entries" or "headings".
    if (std::string(what) == "entries" && count > kept) {
      found_.add(Severity::warning, "list-too-long", r.start, r.length,
                 std::to_string(count) + " entries after " + quoted(label + ":") + ": PROMPT LIST keeps the first " +
                     std::to_string(kept) + " and drops the rest",
                 "offer at most " + std::to_string(kept) + " entries");
    } else if (std::string(what) == "headings" && count > kept) {
      found_.add(Severity::warning, "list-too-long", r.start, r.length,
                 plural(count, "heading") + " after " + quoted(label + ":") + ": the list shows " +
                     std::to_string(kept) + " and drops the rest",
                 "write at most " + std::to_string(kept) + " headings");
    }
  }

  // A path joined as the installer joins it, over what DOS takes.
  void long_path(int32_t offset, int32_t length, const std::string& path, const std::string& what, const Places& p) {
    // Only reports. A caller that must not go on with such a path has to test the size itself, as
    // MD DEST and both CD forms do. A path of exactly kMaxPath characters passes.
    if (path.size() <= static_cast<size_t>(dos::kMaxPath)) return;
    std::string estimate;
    // The user may choose another directory than the default, so a length that includes it is only
    // an estimate, and the message says so.
    if (!p.install_dir.empty() && path.compare(0, p.install_dir.size(), p.install_dir) == 0)
      estimate = " (with the default installation directory " + shown(p.install_dir) + ")";
    found_.add(Severity::warning, "path-too-long", offset, length,
               shown(path, 80) + " is " + std::to_string(path.size()) + " characters, over the " +
                   std::to_string(dos::kMaxPath) + " DOS takes" + estimate + ": " + what,
               "use shorter names");
  }

  void make_directory(const Current& c, PathState& s) {
    // A copy, because the changes must make a new entry through intern(); states already recorded
    // still refer to the old one.
    Places p = places_[static_cast<size_t>(s.places)];
    const uint16_t code = c.row->code;
    const int32_t len = recorder_.reads()[0].length;
    if (code == CODE_MD_SOURCE) {
      found_.add(Severity::warning, "md-source", c.start, len,
                 "MD SOURCE makes nothing: the installer only clears the error flag",
                 "make destination directories with MD DEST or MD INSTALL");
      return;
    }
    if (code == CODE_MD_INSTALL) {
      if (p.install_dir.empty()) {
        found_.add(Severity::error, "no-install-dir", c.start, len,
                   "MD INSTALL before PROMPT DESTINATION has answered: the installation directory is empty, so the "
                   "destination becomes the current directory",
                   "ask with PROMPT DESTINATION (after MAIN) first");
      }
      // Set even when the directory is empty: MD INSTALL has run, and the empty root was reported
      // above, so later statements do not report it as a missing MD INSTALL.
      p.have_dest_root = true;
      p.dest_root = p.install_dir;
      p.dest_dir = p.install_dir;
      p.md_dest_at = kNone;
      s.places = intern(p);
      return;
    }
    // MD DEST
    const Read& r = arg_read(c, 0);
    if (!p.have_dest_root)
      found_.add(Severity::error, "no-destination", c.start, len,
                 "MD DEST before MD INSTALL: the destination root is empty, so the installer makes " +
                     quoted(context_.args[0]) + " below the current directory",
                 "run MD INSTALL first");
    const std::string joined = p.dest_root + context_.args[0];
    long_path(r.start, r.length, joined, "MD DEST sets the error flag and makes nothing", p);
    // With a path too long nothing changes, so the directories before this statement stay in
    // force.
    if (joined.size() > static_cast<size_t>(dos::kMaxPath)) return;
    p.dest_dir = joined;
    // Kept so that a later COPY finding can point back to the MD DEST that left the backslash out.
    p.md_dest_at = ends_with_backslash(joined) ? kNone : c.start;
    s.places = intern(p);
  }

  void change_directory(const Current& c, PathState& s) {
    Places p = places_[static_cast<size_t>(s.places)];
    const uint16_t code = c.row->code;
    const int32_t len = recorder_.reads()[0].length;
    if (code == CODE_CD_INSTALL) {
      if (p.install_dir.empty())
        found_.add(Severity::error, "no-install-dir", c.start, len,
                   "CD INSTALL before PROMPT DESTINATION has answered: the installation directory is empty, and the "
                   "installer sets the error flag",
                   "ask with PROMPT DESTINATION (after MAIN) first");
      // A marker is enough, because the user decides the real path. If no directory was ever asked
      // for, even that much is unknown, and checks that depend on the current directory are left
      // out.
      p.cwd = p.install_dir.empty() ? kUnknown : kInstallDirectory;
      s.places = intern(p);
      return;
    }
    const Read& r = arg_read(c, 0);
    const std::string arg = context_.args[0];
    if (code == CODE_CD_DEST) {
      if (!p.have_dest_root)
        found_.add(Severity::error, "no-destination", c.start, len,
                   "CD DEST before MD INSTALL: the destination root is empty, so the destination directory becomes " +
                       quoted(arg) + " below the current directory",
                   "run MD INSTALL first");
      std::string joined = p.dest_root + arg;
      // A backslash the script wrote is taken off before one is added, so "DATA" and "DATA\" both
      // give C:\GAME\DATA\.
      if (ends_with_backslash(joined)) joined.pop_back();
      long_path(r.start, r.length, joined + "\\", "CD DEST sets the error flag", p);
      if (joined.size() + 1 > static_cast<size_t>(dos::kMaxPath)) return;
      // Only the destination strings change; cwd stays, so COPY goes on searching where CD SOURCE
      // left it.
      p.dest_dir = joined + "\\";
      p.md_dest_at = kNone;
      s.places = intern(p);
      return;
    }
    // CD SOURCE: the source root has no trailing backslash.
    if (arg.empty() || (arg[0] != '\\' && arg[0] != '/')) {
      found_.add(Severity::warning, "source-path", r.start, r.length,
                 "CD SOURCE joins the source root and its argument as they stand: this one gives " +
                     quoted(std::string(kSourceRoot) + arg) + ", which DOS takes relative to the current directory",
                 "begin the argument with a backslash: \"\\" + shown(arg) + "\"");
    }
    std::string joined = kSourceRoot + arg;
    if (ends_with_backslash(joined)) joined.pop_back();
    long_path(r.start, r.length, joined + "\\", "CD SOURCE sets the error flag", p);
    if (joined.size() + 1 > static_cast<size_t>(dos::kMaxPath)) return;
    p.source_dir = joined + "\\";
    // With no kit to ask, the directory is taken to exist.
    if (kit_ == nullptr) {
      p.cwd = joined;
      p.source_refused = false;
    } else if (std::optional<std::string> dir = kit_->directory(joined)) {
      p.cwd = *dir;
      p.source_refused = false;
    } else {
      found_.add(Severity::error, "missing-directory", r.start, r.length,
                 shown(joined) +
                     " is no directory of the kit: CD SOURCE sets the error flag, and COPY goes on "
                     "searching " +
                     shown(p.cwd),
                 "check the directory's name on the kit");
      // Silences the file checks of COPY and IF SOURCE until a later CD SOURCE succeeds, since one
      // wrong directory would otherwise bring a finding at each of them.
      p.source_refused = true;
    }
    s.places = intern(p);
  }

  // DOS path of `name` as it resolves from the current directory `cwd`.
  static std::string resolve_from(const std::string& cwd, const std::string& name) {
    // From A:\DISK1, B:\X.EXE stays as it is, \X.EXE becomes A:\X.EXE and X.EXE becomes
    // A:\DISK1\X.EXE. cwd must be a real path that starts with its drive, not one of the markers,
    // so callers ask cwd_on_kit() first.
    std::string_view rest;
    if (dos::drive_prefix(name, rest) != 0) return name;
    if (!name.empty() && dos::is_separator(name[0])) return cwd.substr(0, 2) + name;
    return cwd + (ends_with_backslash(cwd) ? "" : "\\") + name;
  }

  void copy(const Current& c, const PathState& s) {
    // A reference will do here, because COPY leaves the directories as they are and never calls
    // intern().
    const Places& p = places_[static_cast<size_t>(s.places)];
    const Read& r = arg_read(c, 0);
    const std::string pattern = context_.args[0];
    const int32_t len = recorder_.reads()[0].length;
    if (p.dest_dir.empty()) {
      found_.add(Severity::error, "no-destination", c.start, len,
                 "COPY before MD INSTALL, MD DEST or CD DEST: the destination directory is empty, so each copy "
                 "would be the file itself; the installer refuses it and sets the error flag",
                 "run MD INSTALL (and CD DEST for a directory below it) first");
    } else if (!ends_with_backslash(p.dest_dir)) {
      Diagnostic* d = found_.add(Severity::error, "no-backslash", c.start, len,
                                 "the destination directory " + quoted(p.dest_dir) +
                                     " has no trailing backslash: COPY writes each file beside it, as " +
                                     quoted(p.dest_dir + "NAME"),
                                 "after MD DEST, use CD DEST with the same name: it adds the backslash");
      // The note is added only when MD DEST is to blame.
      if (d != nullptr && p.md_dest_at != kNone)
        d->notes.push_back({p.md_dest_at, 2, "MD DEST leaves the directory without a backslash"});
    }
    const bool names_directory = pattern.find_first_of("\\/:") != std::string::npos;
    if (names_directory) {
      found_.add(Severity::error, "copy-directory", r.start, r.length,
                 "COPY searches " + quoted(pattern) +
                     " but opens each file it finds as the source directory + its "
                     "name, without the directory of the pattern",
                 "CD SOURCE to that directory and COPY a bare pattern");
    }
    const bool wildcard = pattern.find_first_of("*?") != std::string::npos;
    // In these cases the kit cannot tell which files match. A plain name can still be measured
    // against the path limit; a pattern with * or ? has no length of its own.
    if (kit_ == nullptr || !p.cwd_on_kit() || p.source_refused || names_directory) {
      if (!wildcard && !names_directory) {
        long_path(r.start, r.length, p.source_dir + pattern, "COPY sets the error flag", p);
        long_path(r.start, r.length, p.dest_dir + pattern, "COPY sets the error flag", p);
      }
      return;
    }
    // A pattern without wildcards goes the same way, and finds one file or none.
    const std::vector<std::string>& names = kit_->find(resolve_from(p.cwd, pattern));
    if (names.empty()) {
      found_.add(Severity::error, "copy-matches-nothing", r.start, r.length,
                 "COPY " + quoted(pattern) + " matches no file in " + shown(p.cwd) +
                     " of the kit: the installer copies nothing, and leaves the error flag clear",
                 "check the pattern and the CD SOURCE before it");
      return;
    }
    const std::optional<std::string> rel = p.dest_relative();
    for (const std::string& name : names) {
      long_path(r.start, r.length, p.source_dir + name, "COPY sets the error flag", p);
      long_path(r.start, r.length, p.dest_dir + name, "COPY sets the error flag", p);
      if (rel) installed_.insert(*rel + name);
    }
  }

  // Gives the offset right after the label's colon, or kNone. Results are cached because a jump is
  // walked once for each state that reaches it and the flow asks for labels too. The key is in
  // upper case, so different spellings share one entry.
  int32_t target_of(const std::string& label) {
    const std::string key = dos::upper(label);
    auto it = targets_.find(key);
    if (it == targets_.end()) it = targets_.emplace(key, labels_.target(label.c_str())).first;
    return it->second;
  }

  std::vector<std::string> label_names() const {
    std::vector<std::string> names;
    for (const LabelDefinition& l : layout_.labels())
      if (!l.quoted) names.push_back(l.name);
    return names;
  }

  void missing_label(const Read& r, const std::string& label, const std::string& message) {
    // Checked before the search for a similar name, which would otherwise run again for each state
    // that reaches the jump.
    if (found_.has(r.start, "missing-label")) return;
    const std::string guess = nearest(label, label_names());
    found_.add(Severity::error, "missing-label", r.start, r.length, message,
               guess.empty() ? "define the label " + shown(dos::upper(label)) + ": or correct the name"
                             : "write " + guess + " (the label " + guess + ": is defined)");
  }

  // A jump lands after the first place where its name and a colon stand;
  // when that is no label of its own, say where it is.
  void misplaced_label(const Read& r, const std::string& label, int32_t target, const std::string& who) {
    // Where a label leads does not depend on the state, so one look at each label argument is
    // enough.
    if (!label_sites_.insert(r.start).second) return;
    char cut[kLineSize];
    copy_field(cut, kLineSize, label.c_str());
    // Goes back from the landing place to the start of the name. For LOOP the size is 4 + 1 = 5
    // with the colon, so a target of 105 was found at 100. The label is cut to the field size
    // first, so that the length fits what was searched for.
    const auto size = static_cast<int32_t>(std::strlen(cut)) + 1;
    const int32_t found = target - size;
    const std::string name = dos::upper(cut);
    // A real label with this name starts at that very place, so the jump goes where it should.
    if (auto own = label_at_.find(found); own != label_at_.end() && own->second->name == name) return;
    const auto first = first_label_.find(name);
    const LabelDefinition* proper = first != first_label_.end() ? first->second : nullptr;
    std::string where;
    if (layout_.comment_at(found) != nullptr) {
      where = "inside a comment";
    } else if (layout_.quote_at(found) != nullptr) {
      where = "inside a quoted text";
    } else if (const Span* w = layout_.word_at(found)) {
      where = "inside the longer word " +
              quoted(text_.substr(static_cast<size_t>(w->start), static_cast<size_t>(w->length)));
    } else {
      where = "where no label stands";
    }
    std::string message = who + " " + shown(label) + " lands after " + quoted(name + ":") + " " + where +
                          ", the first place where the name and a colon stand";
    // Names the label that was probably meant, if the script defines one outside quotes.
    if (proper != nullptr) message += ", not at the label on line " + std::to_string(line_of(proper->start));
    Diagnostic* d = found_.add(Severity::warning, "misplaced-label", r.start, r.length, message,
                               "do not write the label's name followed by a colon in comments, texts or other words");
    if (d != nullptr) d->notes.push_back({found, size, "the jump lands after this"});
  }

  // Handles GOTO and CALL, which both write the return point and then move the reading place. They
  // differ only in what the state remembers about it.
  bool jump(const Current& c, PathState& s) {
    const Read& r = arg_read(c, 0);
    const std::string label = context_.args[0];
    const int32_t target = target_of(label);
    if (target == kNone) {
      missing_label(r, label,
                    "no label " + quoted(label + ":") + " in the script: " + c.name() +
                        " ends the script here, without a message");
      return false;
    }
    misplaced_label(r, label, target, c.name());
    if (c.row->code == CODE_CALL) {
      // Suppose the outer CALL ends at 50 and the one in its routine at 120. The inner one
      // overwrites the return point with 120, so the inner RETURN goes to 120, and so does the
      // outer routine's RETURN; 50 is lost.
      if (s.in_call != kNone) {
        Diagnostic* d = found_.add(Severity::warning, "nested-call", c.start, recorder_.reads()[0].length,
                                   "CALL inside the routine called on line " + std::to_string(line_of(s.in_call)) +
                                       ": there is one return point, so that routine's RETURN will come back after "
                                       "this CALL, not after its own",
                                   "GOTO back at the end of the outer routine instead of RETURN, or do not CALL "
                                   "from inside a routine");
        if (d != nullptr) d->notes.push_back({s.in_call, 4, "the outer CALL"});
      }
      s.in_call = c.start;
      s.ret_by_call = true;
    } else {
      // in_call stays as it is: a GOTO inside a routine does not leave it, and a CALL after it is
      // still a nested one.
      s.ret_by_call = false;
    }
    s.ret = c.end;
    s.ret_site = c.start;
    position(target);
    return true;
  }

  void go_back(const Current& c, PathState& s) {
    const int32_t len = recorder_.reads()[0].length;
    // A RETURN without a return point moves nothing, and the walk reads on with the next
    // statement.
    if (s.ret == kNone) {
      found_.add(Severity::warning, "return-without-call", c.start, len,
                 "RETURN before any GOTO or CALL on this way: the installer does nothing here and reads on",
                 "reach a routine only through CALL");
      return;
    }
    if (!s.ret_by_call) {
      found_.add(Severity::warning, "return-after-goto", c.start, len,
                 "this RETURN goes back after the GOTO on line " + std::to_string(line_of(s.ret_site)) +
                     ": a GOTO writes the return point too",
                 "leave a routine that was entered with GOTO by another GOTO");
    } else if (s.in_call == kNone) {
      found_.add(Severity::warning, "return-again", c.start, len,
                 "this RETURN is reached after the routine has returned: it goes back after the CALL on line " +
                     std::to_string(line_of(s.ret_site)) + " once more",
                 "end the routine's way with one RETURN");
    }
    // The return point itself is kept, so a second RETURN goes to the same place again; with
    // in_call cleared it is then told as return-again.
    s.in_call = kNone;
    position(s.ret);
  }

  // Sends the walk both ways: the current way goes into the block, and a copy of the state is put
  // on work_ for the text behind it. That happens even when the kit shows that the condition can
  // have only one answer.
  bool condition(const Current& c, PathState& s) {
    const uint16_t code = c.row->code;
    const Places& p = places_[static_cast<size_t>(s.places)];
    if (code == CODE_IF_SELECT) {
      const int16_t slot = context_.numbers[0];
      if (slot < 0 || slot >= kSelectionSlots) {
        const Read& r = arg_read(c, 0);
        found_.add(Severity::warning, "select-slot", r.start, r.length,
                   "slot " + std::to_string(slot) + " is outside 0 to 16: IF SELECT is never true",
                   "use a slot from 0 to 16");
      }
    }
    if (code == CODE_IF_SOURCE_EXISTS || code == CODE_IF_SOURCE_ABSENT || code == CODE_IF_DEST_EXISTS ||
        code == CODE_IF_DEST_ABSENT) {
      const Read& r = arg_read(c, 0);
      const bool source = code == CODE_IF_SOURCE_EXISTS || code == CODE_IF_SOURCE_ABSENT;
      const bool exists = code == CODE_IF_SOURCE_EXISTS || code == CODE_IF_DEST_EXISTS;
      const std::string path = (source ? p.source_dir : p.dest_dir) + context_.args[0];
      long_path(r.start, r.length, path, exists ? c.name() + " is false" : c.name() + " is true", p);
      // source_dir is on the kit once CD SOURCE has set it; before, a bare
      // name is looked for in the current directory.
      if (source && kit_ != nullptr && !p.source_refused && (!p.source_dir.empty() || p.cwd_on_kit()) &&
          path.size() <= static_cast<size_t>(dos::kMaxPath)) {
        // With no CD SOURCE yet, the bare name is looked for in the current directory; later the
        // full path is. Destination files are not looked up, because they depend on the user's
        // disk.
        const std::string where = p.source_dir.empty() ? resolve_from(p.cwd, context_.args[0]) : path;
        if (!kit_->file(where)) {
          found_.add(Severity::warning, exists ? "never-true" : "always-true", r.start, r.length,
                     shown(where) + " is not on the kit, so " + c.name() + " is " +
                         (exists ? "never true and its block never runs" : "always true and its block always runs"),
                     "check the name and the CD SOURCE before it");
        }
      }
    }

    // The brace functions count from the current token, so this offset is added to what they give.
    const int32_t here = static_cast<int32_t>(context_.current - context_.text_start);
    const int32_t open = block_brace(&context_, true);
    const int32_t close = block_brace(&context_, false);
    const int32_t len = recorder_.reads()[0].length;
    // Nothing can be walked: there is no block to enter and no end to skip to.
    if (open < 0) {
      found_.add(Severity::error, "missing-block", c.start, len,
                 "no '{' after this " + c.name() +
                     ": when it holds, the script ends here; when it does not, the "
                     "installer finds no '}' and ends it too",
                 "write its block: " + c.name() + " { statements }");
      return false;
    }
    if_sites_.push_back({c.start, c.end, here + open, close >= 0 ? here + close : kNone});
    // What stands between the statement and its "{" is skipped either way.
    ScriptContext& probe = probe_after(context_);
    // Reads one word past the condition. In IF OK BEEP { the word BEEP stands before the brace and
    // is reported. When the brace comes next, the word starts at the brace itself and the test
    // fails.
    if (next_token(&probe) == 1 && probe.current - probe.text_start < here + open) {
      const auto at = static_cast<int32_t>(probe.current - probe.text_start);
      found_.add(Severity::error, "skipped-before-block", at, probe.advance,
                 quoted(probe.token) + " stands between " + c.name() + " and its '{' on line " +
                     std::to_string(line_of(here + open)) +
                     ": the installer skips it whether the condition holds "
                     "or not",
                 "put the statements inside the braces: " + c.name() + " { ... }");
    }
    if (close < 0) {
      found_.add(Severity::error, "unclosed-block", here + open, 1,
                 "this block is never closed: no '}' matches its '{', so when " + c.name() +
                     " does not hold the installer skips to the end of the script",
                 "close the block with '}'");
    } else {
      // Copied before the block is walked, so what the block does to directories or return point
      // does not reach the way that skips it. Without a closing brace there is no such way to put
      // on the stack.
      PathState skipped = s;
      skipped.resume = here + block_advance(&context_, false);
      work_.push_back(skipped);
    }
    // Moves into the block only now, because the calls above measure from the old position.
    position(here + block_advance(&context_, true));
    return true;
  }

  void closing_text(const Current& c) {
    // The installer prints the first quoted text from the END keyword on.
    const size_t quote = text_.find('"', static_cast<size_t>(c.start));
    // With no quote behind END no text can be printed by mistake, so there is nothing to tell.
    if (quote == std::string_view::npos) return;
    ScriptContext& probe = probe_after(context_);
    if (next_token(&probe) == 1 && probe.current - probe.text_start == static_cast<int32_t>(quote)) {
      // Fewer than 2 characters means that the opening quote is the last thing in the script.
      if (probe.advance < 2 || probe.current[probe.advance - 1] != '"')
        found_.add(
            Severity::error, "unclosed-quote", static_cast<int32_t>(quote), 1,
            "the closing text's quote is never closed: after END the installer prints the rest of the "
            "script (" +
                plural(line_feeds(text_, static_cast<int32_t>(quote), static_cast<int32_t>(text_.size())), "line end") +
                ")",
            "close the quote");
      return;
    }
    size_t close = text_.find('"', quote + 1);
    // An unclosed quote is shown up to the end of the script.
    if (close == std::string_view::npos) close = text_.size();
    found_.add(Severity::warning, "closing-text", c.start, recorder_.reads()[0].length,
               "END has no quoted text right after it: the installer prints the next quoted text after it, " +
                   quoted(text_.substr(quote + 1, close - quote - 1)) + " on line " +
                   std::to_string(line_of(static_cast<int32_t>(quote))),
               "write the closing text after END: END \"...\" (END \"\" prints an empty line)");
  }

  void decode(const Current& c, const PathState& s) {
    const Places& p = places_[static_cast<size_t>(s.places)];
    const Read& r = arg_read(c, 0);
    const std::string arg = context_.args[0];
    if (!p.have_dest_root)
      found_.add(Severity::error, "no-destination", c.start, recorder_.reads()[0].length,
                 "DECODE before MD INSTALL: the destination root is empty, so the members are written below the "
                 "current directory",
                 "run MD INSTALL first");
    // Always built from the source root. CD SOURCE has no effect here, unlike for COPY.
    const std::string path = std::string(kSourceRoot) + "\\" + arg;
    long_path(r.start, r.length, path, "DECODE sets the error flag", p);
    if (kit_ == nullptr || path.size() > static_cast<size_t>(dos::kMaxPath)) return;
    const ArchiveReport& archive = kit_->archive(path);
    if (!archive.found) {
      std::string fix = "name the archive from the root of the kit";
      // A file found from the current directory shows that the script counted on CD SOURCE, so the
      // advice names that mistake.
      if (p.cwd_on_kit() && kit_->file(resolve_from(p.cwd, arg)))
        fix =
            "DECODE looks in the source root, not in the CD SOURCE directory: write the archive's path from the "
            "root of the kit";
      found_.add(Severity::error, "missing-archive", r.start, r.length,
                 "no archive " + shown(path) + " on the kit: DECODE sets the error flag and unpacks nothing", fix);
      return;
    }
    for (const std::string& member : archive.members) {
      // Member names are entered as paths below the root, not below dest_dir, since DECODE unpacks
      // from the root whatever CD DEST has set.
      if (p.have_dest_root) installed_.insert(member);
      long_path(r.start, r.length, p.dest_root + member, "DECODE stops there with the error flag set", p);
    }
    if (!archive.stop.empty())
      found_.add(Severity::error, "damaged-archive", r.start, r.length,
                 shown(path) + ", " + archive.stop +
                     ": DECODE stops there and sets the error flag; the members "
                     "before it are installed",
                 "make the archive again with kit pack");
    for (const std::string& damage : archive.damaged) {
      Diagnostic* d = found_.add(Severity::error, "damaged-member", r.start, r.length,
                                 shown(path) + ", " + damage + ": DECODE writes the file with wrong bytes",
                                 "make the archive again with kit pack");
      // Place and name are the same for each damaged member, so the first is kept and add() gives
      // null for the next, which ends the loop.
      if (d == nullptr) break;
    }
  }

  void rename(const Current& c, const PathState& s) {
    const Places& p = places_[static_cast<size_t>(s.places)];
    // Both the old and the new name are joined to the destination directory, so both are measured.
    for (int i = 0; i < 2; ++i) {
      const Read& r = arg_read(c, i);
      long_path(r.start, r.length, p.dest_dir + context_.args[i], "RENAME does nothing", p);
    }
    // Only the old name is noted, since that is the file that has to be there.
    uses_.push_back({arg_read(c, 0).start, arg_read(c, 0).length, STATEMENT_RENAME, context_.args[0], s.places});
  }

  // last is null when this way met no known statement before the end; the finding then points to
  // where reading stopped, not to a statement.
  void ran_off_end(const Current* last, int32_t here) {
    if (last != nullptr) {
      found_.add(Severity::warning, "no-end", last->start, static_cast<int32_t>(last->name().size()),
                 "the script runs off its end after this " + last->name() +
                     ", without END: the installer stops as after END and prints an empty line",
                 "end every way through the script with END \"closing text\"");
    } else {
      found_.add(Severity::warning, "no-end", here, 1,
                 "the script runs off its end here, without END: the installer stops as after END and prints an "
                 "empty line",
                 "end every way through the script with END \"closing text\"");
    }
  }

  // ---- after the walk ----

  // Braces in texts and comments count for an IF: tell where they move the
  // block from where the braces outside them would put it.
  void check_if_sites() {
    // An IF is listed once for each walk through it but its braces never change, so it is looked
    // at once. The flags are indexed by the offset of its keyword.
    std::vector<bool> done(text_.size() + 1);
    const auto size = static_cast<int32_t>(text_.size());
    for (const IfSite& site : if_sites_) {
      if (done[static_cast<size_t>(site.start)]) continue;
      done[static_cast<size_t>(site.start)] = true;
      auto in_text = [&](int32_t i) { return layout_.comment_at(i) != nullptr || layout_.quote_at(i) != nullptr; };
      // Where the braces outside texts and comments put the block.
      int32_t open = kNone, close = kNone;
      // Stops at the brace that brings the depth back to 0. A "}" before the block spoils the
      // count: the depths are then -1 at it, 0 at "{" and -1 at the block's own "}", so close
      // stays kNone.
      for (int32_t i = site.end, depth = 0; i < size && close == kNone; ++i) {
        const char ch = text_[static_cast<size_t>(i)];
        if ((ch != '{' && ch != '}') || in_text(i)) continue;
        if (ch == '{' && open == kNone) open = i;
        if (ch == '{')
          ++depth;
        else if (--depth == 0)
          close = i;
      }
      // In IF OK { WRITETEXT "}" BEEP } the raw count ends the block at the brace in the text,
      // while the count outside texts ends it at the last one, so the block has moved. Braces in
      // texts that cancel out move nothing and are not reported.
      const bool moved = open != site.open || close != site.close;
      // The scan below covers the raw block, or stops at its "{" when no close was found.
      const int32_t to = std::max(site.close, site.open);
      int depth = 0;
      for (int32_t i = site.end; i <= to && i < size; ++i) {
        const char ch = text_[static_cast<size_t>(i)];
        if (ch != '{' && ch != '}') continue;
        if (moved && in_text(i)) {
          const bool comment = layout_.comment_at(i) != nullptr;
          Diagnostic* d =
              found_.add(Severity::warning, "brace-in-text", i, 1,
                         std::string("this '") + ch + "' inside " + (comment ? "a comment" : "a quoted text") +
                             " counts: the IF on line " + std::to_string(line_of(site.start)) +
                             " finds its block by counting the braces of the raw text, and this one moves it",
                         "keep braces out of texts and comments in and around blocks");
          if (d != nullptr) d->notes.push_back({site.start, 2, "the IF"});
        }
        if (ch == '{') {
          // Depth 0 at a "}" means that no "{" has opened yet. The depth is not lowered for it, so
          // it stays at 0 or more in this pass.
          ++depth;
        } else if (depth == 0) {
          found_.add(Severity::warning, "stray-brace", i, 1,
                     "'}' before the block's '{': when the IF on line " + std::to_string(line_of(site.start)) +
                         " does not hold, the installer counts it, and the block's own '}' no longer ends the skip",
                     "remove it");
        } else {
          --depth;
        }
      }
    }
  }

  // An installed file that `name` (as the script writes it) names: the same
  // path below the destination root, or, for a name with a drive or a root,
  // one whose path ends it.
  bool installed(const std::string& name) const {
    std::string n = dos::upper(name);
    std::replace(n.begin(), n.end(), '/', '\\');
    while (n.compare(0, 2, ".\\") == 0) n.erase(0, 2);
    if (installed_.count(n)) return true;
    std::string_view rest;
    // A relative name has to match an entry as a whole. Only one with a drive or a leading
    // backslash goes on to the comparison of endings.
    if (dos::drive_prefix(n, rest) == 0 && (n.empty() || n[0] != '\\')) return false;
    for (const std::string& f : installed_) {
      // The root is the user's choice, so only the end can be compared. C:\GAME\DATA\A.DAT matches
      // the entry DATA\A.DAT, but C:\XA.DAT does not match A.DAT, because the match must begin
      // right after a backslash. The size test comes first and keeps that index in range.
      if (n.size() > f.size() && n.compare(n.size() - f.size(), f.size(), f) == 0 && n[n.size() - f.size() - 1] == '\\')
        return true;
    }
    return false;
  }

  void check_uses() {
    // Without a kit, COPY cannot tell which files it installs, so any use of one would look wrong.
    if (kit_ == nullptr) return;
    for (const Use& u : uses_) {
      const Places& p = places_[static_cast<size_t>(u.places)];
      if (u.statement == STATEMENT_RENAME) {
        // With the root unknown nothing can be said of the file, so the RENAME is passed over.
        const std::optional<std::string> rel = p.dest_relative();
        if (rel && !installed(*rel + u.name))
          found_.add(Severity::error, "not-installed", u.start, u.length,
                     "RENAME " + quoted(u.name) + ": the script installs no " + shown(dos::upper(*rel + u.name)) +
                         " in the destination directory, so the installer renames nothing",
                     "rename a file the script has installed, from the destination directory");
        continue;
      }
      std::vector<std::string> candidates;
      // A program named without an extension is tried with each program extension, and one hit is
      // enough.
      if (u.statement == STATEMENT_SPAWN && !dos::extension(u.name)) {
        for (std::string_view ext : dos::kProgramExtensions) candidates.push_back(u.name + "." + std::string(ext));
      } else {
        candidates.push_back(u.name);
      }
      std::string_view rest;
      const bool absolute = dos::drive_prefix(u.name, rest) != 0 || (!u.name.empty() && dos::is_separator(u.name[0]));
      // A name on another drive may be the user's own: nothing is known of it.
      if ((absolute && !KitDisk::on_kit(u.name)) || (!absolute && p.cwd == kUnknown)) continue;
      bool found = false;
      for (const std::string& candidate : candidates) {
        // The installed set does not know the order of statements: a file installed on any way,
        // even later, counts. A relative name reaches it only when the installation directory is
        // the current one.
        if (installed(candidate) && (absolute || p.cwd == kInstallDirectory)) found = true;
        // A program may also be run straight from the kit. For BRAND a file there does not count,
        // since it is meant to change an installed one.
        if (u.statement == STATEMENT_SPAWN && (absolute || p.cwd_on_kit()) &&
            kit_->file(absolute ? candidate : resolve_from(p.cwd, candidate)))
          found = true;
      }
      if (found) continue;
      std::string names;
      for (size_t i = 0; i < candidates.size(); ++i)
        names += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + shown(dos::upper(candidates[i]));
      const bool in_install = !absolute && p.cwd == kInstallDirectory;
      const std::string where = absolute     ? "the kit nor among the files the script installs"
                                : in_install ? "the installation directory, among the files the script installs"
                                             : shown(p.cwd) + " of the kit";
      if (u.statement == STATEMENT_SPAWN) {
        found_.add(Severity::error, "missing-program", u.start, u.length,
                   "SPAWN " + quoted(u.name) + ": no " + names + " in " + where +
                       ": the installer passes over it without a word",
                   "install the program first, or CD SOURCE (or CD INSTALL) to where it is");
      } else if (absolute || in_install) {
        found_.add(Severity::error, "not-installed", u.start, u.length,
                   "BRAND " + quoted(u.name) + ": the script installs no " + names +
                       (absolute ? "" : " in the installation directory") + ", so the installer changes nothing",
                   "BRAND a file the script has installed");
      } else {
        found_.add(Severity::error, "not-installed", u.start, u.length,
                   "BRAND " + quoted(u.name) + ": the current directory here is " + where +
                       ", not the installation directory: the installer changes a file of the kit, or nothing",
                   "CD INSTALL first, then BRAND a file the script has installed");
      }
    }
  }

  void check_label_definitions() {
    std::map<std::string, const LabelDefinition*> first;
    for (const LabelDefinition& l : layout_.labels()) {
      if (l.quoted || l.name.empty()) continue;
      // The entry of the first definition is never replaced, so a third one is also told with the
      // line of the first.
      auto [it, added] = first.emplace(l.name, &l);
      if (added) continue;
      found_.add(Severity::warning, "duplicate-label", l.start, l.length,
                 "the label " + quoted(l.name + ":") +
                     " is defined again: every jump to it lands after the first, "
                     "on line " +
                     std::to_string(line_of(it->second->start)),
                 "give each label its own name");
    }
  }

  // Lines are counted only for a message.
  const LineMap& lines() {
    if (!lines_) lines_.emplace(text_);
    return *lines_;
  }
  int line_of(int32_t offset) { return lines().line(offset); }
  int column_of(int32_t offset) { return lines().column(offset); }

  std::string_view text_;
  const KeywordEntry* rows_;
  Layout layout_;
  LabelIndex labels_;
  // Null when there is no kit to look at. Each use has to test for it.
  KitDisk* kit_;
  std::optional<LineMap> lines_;
  Recorder recorder_;
  ScriptContext context_;
  ScriptContext probe_;
  Findings found_;
  bool ended_by_quote_ = false;
  int32_t joined_ = kNone;  // the state first_visit found walked before
  std::set<int32_t> unclosed_quotes_;
  bool truncated_ = false;

  // Ways still to be walked; an IF with a closed block adds one.
  std::vector<PathState> work_;
  // The states walked from each statement: a chain through states_.
  std::vector<int32_t> state_at_;
  // A state and the index of the one walked before it from the same statement. Entries are never
  // removed, so the size is also the number of statements walked, and indexes stay valid.
  std::vector<std::pair<PathState, int32_t>> states_;
  // 16 bits are enough while kStatesPerStatement stays below 65536.
  std::vector<uint16_t> visits_;  // by statement
  std::unordered_set<int32_t> outside_flow_;
  std::vector<Places> places_;
  std::unordered_map<std::string, int> place_ids_;
  std::unordered_map<std::string, int32_t> targets_;
  // Built in run(), not in the constructor, because its callback needs the finished object.
  std::optional<Flow> flow_;

  // The labels of the text read from its start, by place and by name (the first).
  std::unordered_map<int32_t, const LabelDefinition*> label_at_;
  std::unordered_map<std::string, const LabelDefinition*> first_label_;
  std::unordered_set<int32_t> label_sites_;  // jumps whose landing place was looked at

  std::vector<IfSite> if_sites_;
  std::vector<Use> uses_;
  // Upper-case paths below the destination root, gathered from all ways walked.
  std::set<std::string> installed_;
};

}  // namespace

// The findings own their strings, so the text need only live until this returns. A checker is made
// for each call, so nothing is carried over from one script to the next.
std::vector<Diagnostic> check_script(std::string_view text, KitDisk* kit) { return Checker(text, kit).run(); }
