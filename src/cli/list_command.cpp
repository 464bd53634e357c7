// vornak list: the rows of the outbound of each zone (or one), as text, as
// tab-separated values or as JSON, one per line; or one summary per node
// (outbound/queue_summary.h).  The fields and their forms are vornak(1)'s;
// a script may rely on them.  A large outbound is listed at the pace of its
// scan: the rows are written straight into the output's buffer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_system.h"
#include "cli/commands.h"
#include "core/address.h"
#include "core/entry_types.h"
#include "operations/notice_text.h"
#include "outbound/busy_flag.h"
#include "outbound/counter_head.h"
#include "outbound/flow_line.h"
#include "outbound/outbound_entry.h"
#include "outbound/queue_summary.h"
#include "platform/clock.h"
#include "platform/display_text.h"
#include "platform/local_time.h"
#include "platform/parallel.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The kinds of entries, as the output names them and --filter takes them.
struct Kind {
  const char* name;
  uint32_t type;
};
constexpr Kind kKinds[] = {
    {"busy", TYPE_BUSY},
    {"call-busy", TYPE_CALL_BUSY},
    {"held", TYPE_HELD},
    {"attach-list", TYPE_ATTACH_LIST},
    {"attached-file", TYPE_ATTACHED_FILE},
    {"bundle", TYPE_ARCMAIL},
    {"tick", TYPE_TICK},
    {"packet", TYPE_PACKET},
    {"request", TYPE_REQUEST},
    {"requested-file", TYPE_REQUESTED_FILE},
    {"no-connect", TYPE_NO_CONNECT},
    {"tries", TYPE_TRIES},
    {"bad-zone", TYPE_BAD_ZONE},
    {"other", TYPE_OTHER},
};

const char* KindName(uint32_t typeWord) {
  for (const Kind& k : kKinds)
    if (k.type == TypeBits(typeWord)) return k.name;
  return "other";
}

std::string KindNames() {
  std::string names;
  for (const Kind& k : kKinds) {
    if (!names.empty()) names += ",";
    names += k.name;
  }
  return names;
}

const char* StateName(ListedState state) {
  switch (state) {
    case ListedState::kRead: return "found";
    case ListedState::kMissing: return "missing";
    case ListedState::kNotAFile: return "not-a-file";
    case ListedState::kLineCut: return "line-cut";
    case ListedState::kUnreadable: return "unreadable";
    case ListedState::kHasCutLine: return "has-cut-line";
  }
  return "found";
}

// The word the screen's ObjSize column shows for the state, or null.
int StateWordId(ListedState state) {
  switch (state) {
    case ListedState::kMissing: return IDS_MISSING;
    case ListedState::kNotAFile: return IDS_NOT_A_FILE;
    case ListedState::kLineCut: return IDS_LINE_CUT;
    case ListedState::kUnreadable: return IDS_UNREADABLE;
    default: return 0;
  }
}

// True when the entry's time and size come from a file: every file of the
// outbound, and a listed file that was found.
bool HasFileTimes(const OutboundEntry& e) {
  if (!IsListedEntry(e)) return true;
  return TypeBits(e.typeWord) == TYPE_ATTACHED_FILE && e.state == ListedState::kRead;
}

// The flavor of the entry, or of a listed file's list; none (-1) for the
// kinds that have none.
int FlavorOfEntry(const OutboundEntry& e) {
  const OutboundEntry& of = IsListedEntry(e) && e.parent != nullptr ? *e.parent : e;
  const uint32_t t = TypeBits(of.typeWord);
  if (t != TYPE_ATTACH_LIST && t != TYPE_PACKET) return -1;
  return int(FlavorOf(of.typeWord));
}

// ---- Writing without printf --------------------------------------------------------

// The fields of a row whose length has a bound, written into a buffer
// on the stack and then appended at once: a listing writes millions.
class Fixed {
 public:
  void Put(std::string_view s) {
    memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  void Char(char c) { *p_++ = c; }
  void Number(uint64_t v) {
    char digits[20];
    int n = 0;
    do {
      digits[n++] = char('0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (n > 0) *p_++ = digits[--n];
  }
  void Two(unsigned v) {
    *p_++ = char('0' + v / 10 % 10);
    *p_++ = char('0' + v % 10);
  }
  void Time(const FileDateTime& t) {
    Number(t.year);
    Char('-');
    Two(t.month);
    Char('-');
    Two(t.day);
    Char('T');
    Two(t.hour);
    Char(':');
    Two(t.minute);
    Char(':');
    Two(t.second);
  }
  void Address(const NetAddress& a) {
    Number(a.zone);
    Char(':');
    Number(a.net);
    Char('/');
    Number(a.node);
    if (a.point != 0) {
      Char('.');
      Number(a.point);
    }
  }
  void To(std::string& o) {
    o.append(buf_, size_t(p_ - buf_));
    p_ = buf_;
  }

 private:
  char buf_[256];  // the longest row head is under 200 bytes
  char* p_ = buf_;
};


void Number(std::string& out, uint64_t v) {
  Fixed f;
  f.Number(v);
  f.To(out);
}

// "2026-12-21T22:15:00" (local time).
void IsoTime(std::string& out, const FileDateTime& t) {
  Fixed f;
  f.Time(t);
  f.To(out);
}

void Address(std::string& out, const NetAddress& a) {
  Fixed f;
  f.Address(a);
  f.To(out);
}

// Text of outside origin as the screen shows it (DisplayText).
void Shown(std::string& out, std::string_view bytes) {
  if (IsPlainDisplayText(bytes))
    out.append(bytes);
  else
    out.append(DisplayText(bytes));
}

// The inside of a JSON string of text of outside origin, as the screen
// shows it: printable ASCII as it stands (the common case, in one append),
// anything else through DisplayText, then '"' and '\\' escaped.
void JsonBody(std::string& out, std::string_view bytes, bool markTrailingBlanks = true) {
  bool plain = !(markTrailingBlanks && !bytes.empty() && bytes.back() == ' ');
  for (size_t i = 0; plain && i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    plain = b >= 0x20 && b < 0x7F && b != '"' && b != '\\';
  }
  if (plain) {
    out.append(bytes);
    return;
  }
  const std::string shown = IsPlainDisplayText(bytes, markTrailingBlanks)
                                ? std::string(bytes)
                                : DisplayText(bytes, markTrailingBlanks);
  for (char c : shown) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
}
void JsonShown(std::string& out, std::string_view bytes) {
  out.push_back('"');
  JsonBody(out, bytes);
  out.push_back('"');
}

// A TSV field: as shown (DisplayText writes no tab or line end).
void Field(std::string& out, std::string_view bytes, bool last = false) {
  Shown(out, bytes);
  out.push_back(last ? '\n' : '\t');
}

void Padded(std::string& out, std::string_view text, size_t width, bool right = false) {
  const size_t length = CharacterCount(text);
  const size_t pad = length < width ? width - length : 0;
  if (right) out.append(pad, ' ');
  out.append(text);
  if (!right) out.append(pad, ' ');
}

// ---- The rows ------------------------------------------------------------------------

enum class Form { kText, kTsv, kJson };

// Why a busy flag or call lock the scan judged stale is stale: "stale:
// process 1234 gone, 3 h".
std::string StaleNote(const OutboundEntry& e) {
  return StaleFlagNote(FlagProcess(e.head), (e.staleFlag & STALE_FLAG_PROCESS_GONE) != 0,
                       int64_t(e.lineIndex));
}

// A name that is a symbolic link, as the screen says it: "Link ->
// /elsewhere/list", "Dead link -> /gone"; empty for any other.
std::string LinkNote(const OutboundEntry& e) {
  if (e.link == LinkKind::kNone || IsListedEntry(e)) return std::string();
  std::string note = StringResource(e.link == LinkKind::kDangling ? IDS_DEAD_LINK : IDS_LINK);
  if (!e.listedPath.empty()) note += FillText(StringResource(IDS_LINK_TARGET), {std::string(e.listedPath)});
  return note;
}

std::string TypeNote(const OutboundEntry& e);

// What the file-name column says beside a name: of a link, where it leads
// ("(Link -> /elsewhere/list)"), then of a counter, a hold file or a stale
// flag: "(7 Tries)", "(2 good, 5 bad) connection refused", "(held until
// 2026-12-22T06:00:00)", "(stale: process 1234 gone, 3 h)".
std::string CounterNote(const OutboundEntry& e) {
  const std::string link = LinkNote(e), type = TypeNote(e);
  if (link.empty()) return type;
  return "(" + link + ")" + (type.empty() ? "" : " " + type);
}

std::string TypeNote(const OutboundEntry& e) {
  char text[64];
  switch (TypeBits(e.typeWord)) {
    case TYPE_BUSY:
    case TYPE_CALL_BUSY:
      return e.staleFlag != 0 ? "(" + StaleNote(e) + ")" : std::string();
    case TYPE_NO_CONNECT: {
      int tries = 0;
      if (!NoConnectTries(e.head, &tries)) return std::string();
      snprintf(text, sizeof text, StringResource(IDS_CLI_NOTE_TRIES), tries);
      return text;
    }
    case TYPE_TRIES: {
      ConnectCounts counts;
      if (!ReadConnectCounts(e.head, &counts)) return std::string();
      snprintf(text, sizeof text, StringResource(IDS_CLI_NOTE_CONNECTS), counts.good, counts.bad);
      std::string note = text;
      if (!counts.comment.empty()) {
        note += ' ';
        for (char c : counts.comment)  // text only, as the screen shows it
          note.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
      }
      return note;
    }
    case TYPE_HELD: {
      int64_t until = 0;
      if (!HeldUntil(e.head, &until)) return std::string();
      std::string when;
      IsoTime(when, LocalDateTime(until));
      return FillText(StringResource(IDS_CLI_NOTE_HELD), {when});
    }
    default:
      return std::string();
  }
}

// How a listing names the networks: each network's name (empty: a first
// network without one), and whether there are several, in which case an
// address in text form carries "@<name>" in a column that holds it.
struct NetworkNames {
  std::vector<std::string> names;
  bool several = false;
  size_t addressWidth = 15;

  explicit NetworkNames(const CliSystem& system) : several(system.networks.size() > 1) {
    for (const CliNetwork& n : system.networks) {
      names.push_back(n.name);
      if (several) addressWidth = std::max(addressWidth, 15 + 1 + CharacterCount(n.name));
    }
  }
  // The text form's address of network `network`.
  void Address(std::string& o, const NetAddress& a, size_t network) const;
  // The JSON field ',"network":"<name>"' (null for a network without one).
  void Json(std::string& o, size_t network) const {
    const std::string& name = names.at(network);
    if (name.empty()) {
      o.append(",\"network\":null");
      return;
    }
    o.append(",\"network\":");
    JsonShown(o, name);
  }
};

// Writes rows in one form; one writer per thread.
class RowWriter {
 public:
  RowWriter(Form form, const NetworkNames& networks)
      : form_(form), na_(StringResource(IDS_NOT_APPLICABLE)), networks_(networks) {}

  void Row(std::string& o, const ZoneScan& zone, const OutboundEntry& e) {
    switch (form_) {
      case Form::kJson: Json(o, zone, e); break;
      case Form::kTsv: Tsv(o, zone, e); break;
      case Form::kText: Text(o, zone, e); break;
    }
  }

 private:
  // The file of an entry (a listed one's: its list's), as the command
  // line names it: "<zone outbound>/<point directory>/<name>".
  void File(std::string& o, const ZoneScan& zone, const OutboundEntry& e, bool json) {
    const OutboundEntry& f = IsListedEntry(e) && e.parent != nullptr ? *e.parent : e;
    if (json) {
      Prefixes(zone);
      o.push_back('"');
      o.append(zoneName_);
      Within(o, f);
      o.push_back('"');
      return;
    }
    std::string& t = scratch_;
    t.assign(zone.name);
    t.push_back('/');
    if (!f.pointDir.empty()) {
      t.append(f.pointDir);
      t.push_back('/');
    }
    t.append(f.name);
    Shown(o, t);
  }

  // A file's full path, as a JSON string.
  void FullPath(std::string& o, const ZoneScan& zone, const OutboundEntry& e) {
    Prefixes(zone);
    o.push_back('"');
    o.append(zoneDir_);
    Within(o, e);
    o.push_back('"');
  }

  // "<point directory>/<name>" of a file, inside a JSON string.
  static void Within(std::string& o, const OutboundEntry& f) {
    if (!f.pointDir.empty()) {
      JsonBody(o, f.pointDir, false);
      o.push_back('/');
    }
    JsonBody(o, f.name);
  }

  // The zone's own parts of the JSON strings, made once per zone.
  void Prefixes(const ZoneScan& zone) {
    if (prefixesOf_ == &zone) return;
    prefixesOf_ = &zone;
    zoneName_.clear();
    JsonBody(zoneName_, zone.name, false);
    zoneName_.push_back('/');
    zoneDir_.clear();
    JsonBody(zoneDir_, zone.dir, false);
    if (zoneDir_.empty() || zoneDir_.back() != '/') zoneDir_.push_back('/');
    network_.clear();
    networks_.Json(network_, zone.network);
  }

  void Json(std::string& o, const ZoneScan& zone, const OutboundEntry& e) {
    // The fields of known length first, into a buffer of their own.
    Fixed f;
    f.Put("{\"zone\":");
    f.Number(zone.zone);
    if (BelongsToNoNode(e)) {
      f.Put(",\"address\":null");
    } else {
      f.Put(",\"address\":\"");
      f.Address(e.address);
      f.Char('"');
    }
    f.Put(",\"type\":\"");
    f.Put(KindName(e.typeWord));
    const int flavor = FlavorOfEntry(e);
    if (flavor < 0) {
      f.Put("\",\"flavor\":null");
    } else {
      f.Put("\",\"flavor\":\"");
      f.Put(FlavorName(uint32_t(flavor)));
      f.Char('"');
    }
    const bool times = HasFileTimes(e);
    if (times) {
      f.Put(",\"time\":\"");
      f.Time(e.lastWrite);
      f.Char('"');
    } else {
      f.Put(",\"time\":null");
    }
    if (times && StateWordId(e.state) == 0) {
      f.Put(",\"size\":");
      f.Number(e.size);
    } else {
      f.Put(",\"size\":null");
    }
    f.Put(",\"state\":\"");
    f.Put(StateName(e.state));
    f.Put("\",\"file\":");
    f.To(o);
    File(o, zone, e, true);
    using std::string_view_literals::operator""sv;
    if (IsListedEntry(e)) {
      o.append(",\"line\":"sv);
      if (TypeBits(e.typeWord) == TYPE_REQUESTED_FILE) {
        JsonShown(o, ShownListedLine(e));
      } else {
        JsonShown(o, e.listedPath);
        o.append(",\"path\":"sv);
        JsonShown(o, FlowLinePath(e.listedPath));
      }
    } else {
      o.append(",\"path\":"sv);
      FullPath(o, zone, e);
      Counters(o, e);
    }
    o.append(network_);
    o.append("}\n"sv);
  }

  // The counters' own fields.
  void Counters(std::string& o, const OutboundEntry& e) {
    if (e.link != LinkKind::kNone && !IsListedEntry(e)) {
      o.append(e.link == LinkKind::kDangling ? ",\"deadLink\":" : ",\"link\":");
      JsonShown(o, e.listedPath);
    }
    switch (TypeBits(e.typeWord)) {
      case TYPE_BUSY:
      case TYPE_CALL_BUSY:
        if (e.staleFlag == 0) return;
        o.append(",\"stale\":");
        JsonShown(o, StaleNote(e));
        return;
      case TYPE_NO_CONNECT: {
        int tries = 0;
        if (!NoConnectTries(e.head, &tries)) return;
        o.append(",\"tries\":");
        if (tries < 0) {
          o.push_back('-');
          Number(o, uint64_t(-int64_t(tries)));
        } else {
          Number(o, uint64_t(tries));
        }
        return;
      }
      case TYPE_TRIES: {
        ConnectCounts counts;
        if (!ReadConnectCounts(e.head, &counts)) return;
        o.append(",\"good\":");
        Number(o, counts.good);
        o.append(",\"bad\":");
        Number(o, counts.bad);
        o.append(",\"comment\":");
        JsonShown(o, counts.comment);
        return;
      }
      case TYPE_HELD: {
        int64_t until = 0;
        if (!HeldUntil(e.head, &until)) return;
        o.append(",\"heldUntil\":\"");
        IsoTime(o, LocalDateTime(until));
        o.push_back('"');
        return;
      }
      default:
        return;
    }
  }

  void Tsv(std::string& o, const ZoneScan& zone, const OutboundEntry& e) {
    Number(o, zone.zone);
    o.push_back('\t');
    if (!BelongsToNoNode(e)) Address(o, e.address);
    o.push_back('\t');
    o.append(KindName(e.typeWord));
    o.push_back('\t');
    const int flavor = FlavorOfEntry(e);
    if (flavor >= 0) o.append(FlavorName(uint32_t(flavor)));
    o.push_back('\t');
    const bool times = HasFileTimes(e);
    if (times) IsoTime(o, e.lastWrite);
    o.push_back('\t');
    if (times && StateWordId(e.state) == 0) Number(o, e.size);
    o.push_back('\t');
    o.append(StateName(e.state));
    o.push_back('\t');
    File(o, zone, e, false);
    o.push_back('\t');
    if (IsListedEntry(e)) Shown(o, ShownListedLine(e));
    o.push_back('\t');
    Field(o, IsListedEntry(e) ? std::string() : CounterNote(e));
    Field(o, networks_.names.at(zone.network), true);
  }

  void Text(std::string& o, const ZoneScan& zone, const OutboundEntry& e) {
    const bool listed = IsListedEntry(e);
    scratch_.clear();
    if (!listed) {
      if (BelongsToNoNode(e))
        scratch_ = na_;
      else
        networks_.Address(scratch_, e.address, zone.network);
    }
    Padded(o, scratch_, networks_.addressWidth);
    o.push_back(' ');
    const char* type = TypeName(e.typeWord);
    Padded(o, type != nullptr ? type : "", 9);
    o.push_back(' ');
    scratch_.clear();
    const bool times = HasFileTimes(e);
    if (times) IsoTime(scratch_, e.lastWrite);
    Padded(o, scratch_, 19);
    o.push_back(' ');
    scratch_.clear();
    if (int word = StateWordId(e.state); word != 0)
      scratch_ = StringResource(word);
    else if (times)
      Number(scratch_, e.size);
    Padded(o, scratch_, 10, true);
    o.append("  ");
    if (listed) {
      o.append("  ");
      Shown(o, ShownListedLine(e));
    } else {
      File(o, zone, e, false);
      const std::string note = CounterNote(e);
      if (!note.empty()) {
        o.push_back(' ');
        Shown(o, note);
      }
    }
    o.push_back('\n');
  }

  Form form_;
  const char* na_;
  const NetworkNames& networks_;
  std::string scratch_;
  const ZoneScan* prefixesOf_ = nullptr;
  std::string zoneName_, zoneDir_, network_;
};

void NetworkNames::Address(std::string& o, const NetAddress& a, size_t network) const {
  vnk::Address(o, a);
  const std::string& name = names.at(network);
  if (several && !name.empty()) {
    o.push_back('@');
    o.append(name);
  }
}

// ---- The summaries --------------------------------------------------------------------

// "2d 4h", "5h 12m", "42m", "30s".
std::string AgeText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const int64_t d = seconds / 86400, h = seconds / 3600 % 24, m = seconds / 60 % 60;
  char text[48];
  if (d > 0)
    snprintf(text, sizeof text, "%lldd %lldh", (long long)d, (long long)h);
  else if (h > 0)
    snprintf(text, sizeof text, "%lldh %lldm", (long long)h, (long long)m);
  else if (m > 0)
    snprintf(text, sizeof text, "%lldm", (long long)m);
  else
    snprintf(text, sizeof text, "%llds", (long long)seconds);
  return text;
}

// The flavors of a summary that has files of them, in the order of their
// values (file requests have none).
template <typename Each>
void EachFlavor(const NodeQueue& s, Each each) {
  for (size_t f = 0; f < QUEUE_REQUEST; ++f)
    if (s.filesByFlavor[f] != 0)
      each(FlavorName(QueueFlavorValue(QueueFlavor(f))), s.filesByFlavor[f], s.bytesByFlavor[f]);
}

void Summary(Output& out, Form form, const NodeQueue& s, int64_t now,
             const NetworkNames& networks, size_t network) {
  std::string& o = out.text();
  const bool waits = !s.oldest.IsZero();
  const int64_t age = WaitingSeconds(s, now);
  const bool busy = s.busy || s.calling;
  switch (form) {
    case Form::kJson: {
      o.append("{\"zone\":");
      Number(o, s.node.zone);
      o.append(",\"address\":\"");
      Address(o, s.node);
      o.append("\",\"files\":");
      Number(o, s.files);
      o.append(",\"bytes\":");
      Number(o, s.bytes);
      o.append(",\"oldest\":");
      if (waits) {
        o.push_back('"');
        IsoTime(o, s.oldest);
        o.append("\",\"age\":");
        Number(o, uint64_t(age));
      } else {
        o.append("null,\"age\":null");
      }
      o.append(",\"flavors\":{");
      bool first = true;
      EachFlavor(s, [&](const char* name, uint32_t files, uint64_t bytes) {
        if (!first) o.push_back(',');
        first = false;
        o.push_back('"');
        o.append(name);
        o.append("\":{\"files\":");
        Number(o, files);
        o.append(",\"bytes\":");
        Number(o, bytes);
        o.push_back('}');
      });
      o.append("},\"busy\":");
      o.append(busy ? "true" : "false");
      o.append(",\"tries\":");
      if (s.hasTries)
        o.append(std::to_string(s.tries));
      else
        o.append("null");
      o.append(",\"good\":");
      o.append(s.hasConnects ? std::to_string(s.goodConnects) : "null");
      o.append(",\"bad\":");
      o.append(s.hasConnects ? std::to_string(s.badConnects) : "null");
      o.append(",\"heldUntil\":");
      if (s.hasHeldUntil) {
        o.push_back('"');
        IsoTime(o, LocalDateTime(s.heldUntil));
        o.push_back('"');
      } else {
        o.append("null");
      }
      networks.Json(o, network);
      o.append("}\n");
      break;
    }
    case Form::kTsv:
    case Form::kText: {
      const bool tsv = form == Form::kTsv;
      std::string address, time, flavors;
      if (tsv)
        Address(address, s.node);
      else
        networks.Address(address, s.node, network);
      if (waits) IsoTime(time, s.oldest);
      EachFlavor(s, [&](const char* name, uint32_t files, uint64_t bytes) {
        if (!flavors.empty()) flavors += ',';
        flavors += name;
        flavors += ':';
        flavors += std::to_string(files);
        flavors += '/';
        flavors += std::to_string(bytes);
      });
      const std::string tries = s.hasTries ? std::to_string(s.tries) : std::string();
      const std::string connects =
          s.hasConnects ? std::to_string(s.goodConnects) + "/" + std::to_string(s.badConnects)
                        : std::string();
      if (tsv) {
        o += std::to_string(s.node.zone) + '\t' + address + '\t' + std::to_string(s.files) +
             '\t' + std::to_string(s.bytes) + '\t' + time + '\t' +
             (waits ? std::to_string(age) : std::string()) + '\t' + flavors + '\t' +
             (busy ? "busy" : "") + '\t' + tries + '\t' + connects + '\t';
        Shown(o, networks.names.at(network));
        o.push_back('\n');
        break;
      }
      Padded(o, address, networks.addressWidth);
      o.append(FillText(StringResource(IDS_CLI_SUMMARY_FILES), {std::to_string(s.files)}));
      o.append("  ");
      o.append(FillText(StringResource(IDS_CLI_SUMMARY_BYTES), {std::to_string(s.bytes)}));
      o.append("  ");
      o.append(FillText(StringResource(IDS_CLI_SUMMARY_OLDEST),
                        {waits ? time + " (" + AgeText(age) + ")" : std::string("-")}));
      if (!flavors.empty()) o.append("  " + flavors);
      if (busy) o.append(std::string("  ") + StringResource(IDS_CLI_SUMMARY_BUSY));
      if (s.hasTries)
        o.append("  " + FillText(StringResource(IDS_CLI_SUMMARY_TRIES), {tries}));
      if (s.hasConnects)
        o.append("  " + FillText(StringResource(IDS_CLI_SUMMARY_CONNECTS), {connects}));
      if (s.hasHeldUntil) {
        std::string until;
        IsoTime(until, LocalDateTime(s.heldUntil));
        o.append("  " + FillText(StringResource(IDS_CLI_NOTE_HELD), {until}));
      }
      o.push_back('\n');
      break;
    }
  }
  out.Rows();
}

}  // namespace

int RunList(CliRun& run) {
  if (run.args.Has("--json") && run.args.Has("--tsv"))
    return run.Usage(FillText(StringResource(IDS_CLI_EXCLUSIVE), {"--json", "--tsv"}));
  if (!run.args.words.empty())
    return run.Usage(FillText(StringResource(IDS_CLI_EXTRA_WORD), {DisplayText(run.args.words[0])}));
  const Form form = run.args.Has("--json")  ? Form::kJson
                    : run.args.Has("--tsv") ? Form::kTsv
                                            : Form::kText;
  uint32_t kinds = 0;
  if (run.args.Has("--filter")) {
    const std::string filter = run.args.Value("--filter");
    std::string_view list = filter;
    while (!list.empty()) {
      const size_t comma = list.find(',');
      const std::string_view name = list.substr(0, comma);
      const Kind* found = nullptr;
      for (const Kind& k : kKinds)
        if (name == k.name) found = &k;
      if (found == nullptr)
        return run.Usage(FillText(StringResource(IDS_CLI_BAD_KIND),
                                  {DisplayText(name), KindNames()}));
      kinds |= found->type;
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
  }
  std::optional<uint16_t> zone;
  if (!ZoneOption(run, &zone)) return CLI_EXIT_USAGE;
  CliSystem system;
  if (int code = OpenSystem(run, &system); code != CLI_EXIT_OK) return code;
  // Every network's zones, or --network's; --node's network alone.
  std::vector<const CliNetwork*> scope = system.Scope();
  std::optional<NetAddress> node;
  if (run.args.Has("--node")) {
    CliNode typed;
    if (int code = AddressNetwork(run, system, run.args.Value("--node"), &typed);
        code != CLI_EXIT_OK)
      return code;
    node = typed.address;
    if (!zone) zone = typed.address.zone;
    scope = {&system.networks[typed.network]};
  }
  std::vector<ZoneScan> zones;
  if (!ScanZones(run, run.fs, scope, zone, &zones, /*judgeFlags=*/true)) return CLI_EXIT_FAILED;
  const NetworkNames networks(system);

  if (run.args.Has("--summary")) {
    const int64_t now = int64_t(run.clock.Now());
    if (form == Form::kTsv) run.out.Line(StringResource(IDS_CLI_TSV_SUMMARY));
    for (const ZoneScan& z : zones) {
      for (const NodeQueue& s : SummarizeQueue(*z.list)) {
        if (node && s.node != *node) continue;
        Summary(run.out, form, s, now, networks, z.network);
      }
    }
    return CLI_EXIT_OK;
  }
  struct Shown {
    const ZoneScan* zone;
    const OutboundEntry* entry;
  };
  std::vector<Shown> shown;
  for (const ZoneScan& z : zones) {
    for (const OutboundEntry* e = z.list->front(); e != nullptr; e = e->next) {
      if (kinds != 0 && (TypeBits(e->typeWord) & kinds) == 0) continue;
      if (node && (e->address.net != node->net || e->address.node != node->node ||
                   e->address.point != node->point || BelongsToNoNode(*e)))
        continue;
      shown.push_back({&z, e});
    }
  }
  if (form == Form::kTsv) run.out.Line(StringResource(IDS_CLI_TSV_ROWS));
  // The rows of a large outbound are made on the machine's threads, in
  // blocks, a window of blocks at a time, and written in their order.
  constexpr size_t kBlock = 512, kWindow = 32 * kBlock;
  const unsigned threads = shown.size() > kBlock ? MachineThreads() : 1;
  std::vector<std::string> texts(kWindow / kBlock);
  for (size_t start = 0; start < shown.size(); start += kWindow) {
    const size_t end = std::min(shown.size(), start + kWindow);
    const size_t count = (end - start + kBlock - 1) / kBlock;
    for (std::string& t : texts) t.clear();  // their room stays for the next window
    WorkCounter blocks(count, 1);
    RunOnThreads(threads, [&](unsigned) {
      RowWriter writer(form, networks);
      size_t first = 0, last = 0;
      while (blocks.Next(&first, &last)) {
        for (size_t b = first; b < last; ++b) {
          std::string& o = texts[b];
          o.reserve(kBlock * 300);
          const size_t to = std::min(end, start + (b + 1) * kBlock);
          for (size_t i = start + b * kBlock; i < to; ++i) writer.Row(o, *shown[i].zone, *shown[i].entry);
        }
      }
    });
    for (size_t b = 0; b < count; ++b) run.out.Write(texts[b]);
  }
  return CLI_EXIT_OK;
}

}  // namespace vnk
