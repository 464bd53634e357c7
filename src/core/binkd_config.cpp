#include "core/binkd_config.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/address.h"
#include "platform/file_system.h"
#include "platform/hex.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Cuts a line into words as binkd does (see the header).  False when a
// "%NAME" is not closed by its "%".
bool SplitWords(std::string_view line, const EnvironmentLookup& environment,
                std::vector<std::string>* words) {
  words->clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') return true;
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !Blank(line[i]))) {
      const char c = line[i++];
      if (c == '"') {
        quoted = !quoted;
      } else if (c == '\\') {
        if (i >= line.size()) break;
        const char e = line[i++];
        if (e == 'x' || e == 'X') {
          int v = 0;
          while (i < line.size() && HexDigitValue(line[i]) >= 0)
            v = v * 16 + HexDigitValue(line[i++]);
          word += char(v);
        } else if (e >= '0' && e <= '9') {
          int v = e - '0';
          while (i < line.size() && line[i] >= '0' && line[i] <= '9') v = v * 8 + (line[i++] - '0');
          word += char(v);
        } else {
          switch (e) {
            case 'a':
              word += '\a';
              break;
            case 'b':
              word += '\b';
              break;
            case 'f':
              word += '\f';
              break;
            case 'n':
              word += '\n';
              break;
            case 'r':
              word += '\r';
              break;
            case 't':
              word += '\t';
              break;
            case 'E':
              word += '\033';
              break;
            default:
              word += e;
              break;
          }
        }
      } else if (c == '%') {
        if (i < line.size() && line[i] == '%') {
          word += '%';
          ++i;
          continue;
        }
        std::string name;
        while (i < line.size() && line[i] != '%' && !Blank(line[i])) {
          const char n = line[i++];
          name += n >= 'a' && n <= 'z' ? char(n - 'a' + 'A') : n;
        }
        if (i >= line.size() || line[i] != '%') return false;
        ++i;
        const char* value = environment ? environment(name.c_str()) : getenv(name.c_str());
        if (value != nullptr) word += value;
      } else {
        word += c;
      }
    }
    words->push_back(std::move(word));
  }
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// One domain as the file defines it.
struct Domain {
  std::string name;
  std::string target;  // an alias: the name it stands for; empty for a real domain
  std::string outbound;
  uint16_t zone = 0;
  BinkdLine where;
  std::vector<NetAddress> addresses;
};

class Reader {
 public:
  Reader(FileSystem& fs, std::string workingDir, const EnvironmentLookup& environment,
         BinkdConfig* out)
      : fs_(fs), workingDir_(std::move(workingDir)), environment_(environment), out_(out) {}

  // Reads one file; false when it could not be read (why in *why).
  bool ReadFile(const std::string& opened, std::string* why) {
    const std::string path = Resolved(opened);
    FileInfo info;
    std::string text;
    FsStatus st = fs_.GetInfo(path, &info);
    if (st) st = fs_.ReadAll(path, &text, BINKD_CONFIG_MAX_SIZE);
    if (!st) {
      *why = st.Describe();
      return false;
    }
    out_->files.push_back(opened);
    chain_.push_back({info.device, info.inode});
    int number = 0;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      start = end + 1;
      ++number;
      Line(opened, number, line);
    }
    chain_.pop_back();
    return true;
  }

  // The networks of the domains read.
  void Finish() {
    for (Domain& d : domains_) {
      if (!d.target.empty()) continue;
      if (d.addresses.empty()) {
        BinkdLine w = d.where;
        w.reason = StringResource(IDS_BINKD_WHY_NO_ADDRESS);
        out_->notTaken.push_back(w);
        continue;
      }
      Network n;
      n.name = d.name;
      n.addresses = d.addresses;
      n.outboundDir = d.outbound;
      n.defaultZone = d.zone;
      for (const Domain& a : domains_)
        if (!a.target.empty() && SameWord(RealDomain(a.name)->name, d.name))
          n.aliases.push_back(a.name);
      out_->networks.push_back(std::move(n));
      out_->domainLines.push_back(d.where);
    }
  }

 private:
  struct Identity {
    uint64_t device, inode;
  };

  std::string Resolved(const std::string& path) const {
    if (!path.empty() && path.front() == '/') return path;
    return JoinPath(workingDir_, path);
  }

  void NotTaken(const std::string& file, int line, std::string_view text, std::string reason) {
    out_->notTaken.push_back(BinkdLine{file, line, std::string(text), std::move(reason)});
  }

  Domain* Find(std::string_view name) {
    for (Domain& d : domains_)
      if (SameWord(d.name, name)) return &d;
    return nullptr;
  }
  // The real domain an alias stands for (itself for a real one).
  Domain* RealDomain(std::string_view name) {
    Domain* d = Find(name);
    for (size_t hops = 0; d != nullptr && !d->target.empty() && hops <= domains_.size(); ++hops)
      d = Find(d->target);
    return d != nullptr && d->target.empty() ? d : nullptr;
  }

  void Line(const std::string& file, int number, std::string_view line) {
    std::vector<std::string> words;
    if (!SplitWords(line, environment_, &words)) {
      // Only lines of the kinds read are named.
      std::vector<std::string> first;
      std::string_view head = line.substr(0, line.find('%'));
      if (SplitWords(head, environment_, &first) && !first.empty() &&
          (SameWord(first[0], "domain") || SameWord(first[0], "address") ||
           SameWord(first[0], "include")))
        NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_PERCENT));
      return;
    }
    if (words.empty()) return;
    if (SameWord(words[0], "domain")) {
      DomainLine(file, number, line, words);
    } else if (SameWord(words[0], "address")) {
      AddressLine(file, number, words);
    } else if (SameWord(words[0], "include")) {
      IncludeLine(file, number, line, words);
    }
  }

  void DomainLine(const std::string& file, int number, std::string_view line,
                  const std::vector<std::string>& w) {
    if (w.size() != 4 && w.size() != 5) {
      NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_DOMAIN_ARGS));
      return;
    }
    if (!IsNetworkName(w[1])) {
      NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_NAME));
      return;
    }
    if (Find(w[1]) != nullptr) {
      NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_TWICE));
      return;
    }
    Domain d;
    d.name = w[1];
    d.where = BinkdLine{file, number, std::string(line), std::string()};
    if (SameWord(w[2], "alias-for")) {
      if (w.size() != 4) {
        NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_ALIAS_ARGS));
        return;
      }
      if (RealDomain(w[3]) == nullptr) {
        NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_ALIAS_UNDEFINED));
        return;
      }
      d.target = w[3];
      domains_.push_back(std::move(d));
      return;
    }
    std::string outbound = w[2];
    while (outbound.size() > 1 && outbound.back() == '/') outbound.pop_back();
    if (outbound.find('\\') != std::string::npos) {
      NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_DOS_PATH));
      return;
    }
    if (outbound.front() != '/') outbound = JoinPath(workingDir_, outbound);
    bool hasDot = false;
    (void)OutboundExtension(outbound, &hasDot);
    if (hasDot) {
      NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_EXTENSION));
      return;
    }
    if (!ParseZone(w[3], &d.zone)) {
      NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_ZONE));
      return;
    }
    d.outbound = outbound;
    domains_.push_back(std::move(d));
  }

  void AddressLine(const std::string& file, int number, const std::vector<std::string>& w) {
    for (size_t i = 1; i < w.size(); ++i) {
      const std::string& word = w[i];
      if (domains_.empty()) {
        NotTaken(file, number, word, StringResource(IDS_BINKD_WHY_BEFORE_DOMAIN));
        continue;
      }
      NetAddress a;
      std::string domain;
      if (!ParseNetworkAddress(word, &a, &domain) || word.find(':') == std::string::npos ||
          a.zone == 0) {
        NotTaken(file, number, word, StringResource(IDS_BINKD_WHY_ADDRESS));
        continue;
      }
      Domain* d = nullptr;
      if (!domain.empty()) {
        d = RealDomain(domain);
        if (d == nullptr) {
          NotTaken(file, number, word, StringResource(IDS_BINKD_WHY_UNDEFINED));
          continue;
        }
      } else {
        for (Domain& candidate : domains_)
          if (candidate.target.empty() && candidate.zone == a.zone) {
            d = &candidate;
            break;
          }
        if (d == nullptr)
          d = firstAddressDomain_.empty() ? RealDomain(domains_[0].name)
                                          : RealDomain(firstAddressDomain_);
      }
      if (d == nullptr) continue;
      if (firstAddressDomain_.empty()) firstAddressDomain_ = d->name;
      bool known = false;
      for (const Domain& any : domains_)
        for (const NetAddress& b : any.addresses) known = known || b == a;
      if (!known) d->addresses.push_back(a);
    }
  }

  void IncludeLine(const std::string& file, int number, std::string_view line,
                   const std::vector<std::string>& w) {
    if (w.size() < 2) {
      NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_NO_FILE));
      return;
    }
    if (chain_.size() > size_t(BINKD_INCLUDE_DEPTH)) {
      NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_DEPTH));
      return;
    }
    FileInfo info;
    if (fs_.GetInfo(Resolved(w[1]), &info)) {
      for (const Identity& id : chain_) {
        if (id.device == info.device && id.inode == info.inode && info.inode != 0) {
          NotTaken(file, number, line, StringResource(IDS_BINKD_WHY_LOOP));
          return;
        }
      }
    }
    std::string why;
    if (!ReadFile(w[1], &why))
      NotTaken(file, number, line, NetworkText(IDS_BINKD_WHY_UNREADABLE, {why}));
  }

  FileSystem& fs_;
  std::string workingDir_;
  const EnvironmentLookup& environment_;
  BinkdConfig* out_;
  std::vector<Domain> domains_;
  std::vector<Identity> chain_;
  std::string firstAddressDomain_;
};

}  // namespace

BinkdConfig ReadBinkdConfig(FileSystem& fs, const std::string& path, const std::string& workingDir,
                            const EnvironmentLookup& environment) {
  BinkdConfig out;
  Reader reader(fs, workingDir, environment, &out);
  std::string why;
  if (!reader.ReadFile(path, &why)) {
    out.failure = why;
    out.files.clear();
    out.notTaken.clear();
    return out;
  }
  out.read = true;
  reader.Finish();
  return out;
}

std::string FormatBinkdLine(const BinkdLine& line) {
  return NetworkText(IDS_NOT_TAKEN_LINE,
                     {line.file, std::to_string(line.line), line.reason, line.text});
}

std::vector<std::string> BinkdFoundLines(const BinkdConfig& found, bool withNotTaken) {
  std::vector<std::string> lines;
  char text[1024];
  for (const std::string& file : found.files) {
    snprintf(text, sizeof text, StringResource(IDS_READ_LINE), file.c_str());
    lines.emplace_back(text);
  }
  for (const Network& n : found.networks) {
    std::string addresses;
    for (const NetAddress& a : n.addresses) {
      if (!addresses.empty()) addresses += ' ';
      addresses += FormatAddressWithPoint(a);
    }
    snprintf(text, sizeof text, StringResource(IDS_BINKD_NETWORK), n.name.c_str(),
             addresses.c_str(), n.outboundDir.c_str(), unsigned(n.defaultZone));
    lines.emplace_back(text);
    if (n.aliases.empty()) continue;
    std::string aliases;
    for (const std::string& a : n.aliases) {
      if (!aliases.empty()) aliases += ' ';
      aliases += a;
    }
    snprintf(text, sizeof text, StringResource(IDS_BINKD_ALIASES), aliases.c_str());
    lines.emplace_back(text);
  }
  if (!withNotTaken) return lines;
  if (!found.notTaken.empty()) lines.emplace_back(StringResource(IDS_BINKD_NONE_TAKEN));
  for (const BinkdLine& l : found.notTaken) lines.push_back(FormatBinkdLine(l));
  return lines;
}

NetworkSet ImportedNetworks(const std::vector<Network>& configured, size_t current,
                            const BinkdConfig& found) {
  NetworkSet set;
  set.networks = found.networks;
  set.stored = true;
  for (size_t i = 0; i < set.networks.size(); ++i) {
    Network& n = set.networks[i];
    size_t same = FindNetwork(configured, n.name);
    if (same >= configured.size() && i == 0 && !configured.empty() && configured[0].name.empty())
      same = 0;
    if (same >= configured.size()) continue;
    n.nodelistDir = configured[same].nodelistDir;
    if (BaseOutbound(configured[same].shownDir) == n.outboundDir)
      n.shownDir = configured[same].shownDir;
    if (same == current) set.current = i;
  }
  if (set.networks.empty()) set.networks.emplace_back();
  return set;
}

}  // namespace vnk
