// An engine's run is followed over the words as it runs them, not as the source reads:
// a branch counts from the engine's own start, and a word runs as the statement it
// decodes to, whichever statement wrote it.
#include "asm/program_checks.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "isa/instruction.hpp"
#include "output/program_format.hpp"
#include "runtime/text.hpp"
#include "source/line_reader.hpp"

namespace nimtor {

namespace {

// The tens digit is tested first because 11, 12 and 13 take "th": 12 % 100 / 10 is 1 and gives
// 12th, while 22 gives 2 there and so takes "nd" from its last digit. A last digit of 0 picks "th"
// from the table itself.
std::string ordinal(std::size_t n) {
  static constexpr std::string_view kSuffix[] = {"th", "st", "nd", "rd"};
  const std::size_t last = n % 10;
  return std::to_string(n) +
         std::string(n % 100 / 10 == 1 || last > 3 ? kSuffix[0] : kSuffix[last]);
}

// `at` should be a view into `line`, because the column is later worked out from the distance
// between the two pointers. Severity and details keep their defaults.
ProgramNote warning(std::int64_t lineNumber, std::string_view line, std::string_view at,
                    std::string text) {
  ProgramNote note;
  note.lineNumber = lineNumber;
  note.line = line;
  note.at = at;
  note.message = std::move(text);
  return note;
}

ProgramNote warningAt(const SegmentSite& site, std::string text) {
  return warning(site.lineNumber, site.line, site.name, std::move(text));
}

// The segments the table keeps, in the order engines take them: by name.
std::vector<const SegmentSite*> segmentsByName(const AssemblerContext& ctx) {
  // The entries point into ctx.segmentSites, so the list holds only while that container is
  // unchanged. Index i belongs to engine i + 1.
  std::vector<const SegmentSite*> byName;
  for (const SegmentSite& site : ctx.segmentSites)
    if (site.inTable) byName.push_back(&site);
  std::stable_sort(byName.begin(), byName.end(), [](const SegmentSite* a, const SegmentSite* b) {
    return compareNames(a->name, b->name) < 0;
  });
  return byName;
}

// The last word of [start, end) after which an engine started at `start` can go on at
// `end`. Jumps and branches to words outside the segment are taken as meant and not
// followed; a word whose statement is in error ends the path, as its error says more.
std::optional<std::int64_t> runOff(const AssemblerContext& ctx, const WordSites& sites,
                                   std::int64_t start, std::int64_t end) {
  // A depth-first walk over the words still to visit; `seen` makes it end when the program loops.
  // It needs 0 <= start and end <= kMemoryWords, which the caller ensures by cutting the end to
  // the program's. As words are followed one by one, the word returned can only be end - 1.
  std::array<bool, kMemoryWords> seen{};
  std::vector<std::int64_t> next{start};
  while (!next.empty()) {
    const std::int64_t at = next.back();
    next.pop_back();
    // The range test comes first, as it keeps a target outside the segment from indexing `seen`.
    if (at < start || at >= end || seen[static_cast<std::size_t>(at)]) continue;
    seen[static_cast<std::size_t>(at)] = true;
    if (sites[static_cast<std::size_t>(at)].failed) continue;
    const Instruction in = decode(ctx.image[static_cast<std::size_t>(at)]);
    bool fallsThrough = true;
    // Take a segment from 0 to 3 with wait, branch 2 to its start, wait: word 0 leads to 1, word 1
    // adds both 0 and 2, and word 2 reaches the end, so 2 is returned. Were word 2 an end, only
    // word 0 would be left, already seen, and the result would be empty. Without a default case, a
    // compiler that checks enum switches can point out an Op not handled here.
    switch (in.op) {
      case Op::Rst:
      case Op::End:
      case Op::Dw:  // no instruction: the engine stops with an error
        fallsThrough = false;
        break;
      case Op::BranchLoop:
        next.push_back(decodeTarget(in.target, start));
        fallsThrough = in.value != 0;  // branch 0 loops for ever
        break;
      case Op::BranchVar:
        // The loop count is in a variable and unknown here, so both the target and the next word
        // are followed.
        next.push_back(decodeTarget(in.target, start));
        break;
      case Op::Jne:
      case Op::Jl:
      case Op::Jge:
      case Op::Je:
        // Whether the jump is taken depends on values at run time, so both ways are followed.
        // Unlike a branch target, the skip is resolved from the jump's own address, not from the
        // engine's start.
        next.push_back(decodeSkip(in.target, at));
        break;
      case Op::Wait:
      case Op::RampImm:
      case Op::RampVar:
      case Op::SetPwmImm:
      case Op::SetPwmVar:
      case Op::Ld:
      case Op::AddImm:
      case Op::SubImm:
      case Op::AddVar:
      case Op::SubVar:
      case Op::Int:
      case Op::Trigger:
      case Op::MuxSel:
      case Op::MuxClr:
      case Op::MuxLdStart:
      case Op::MuxLdEnd:
      case Op::MuxLdAddr:
      case Op::MuxMapStart:
      case Op::MuxMapAddr:
      case Op::MuxLdNext:
      case Op::MuxMapNext:
      case Op::MuxLdPrev:
      case Op::MuxMapPrev:
        break;
    }
    if (!fallsThrough) continue;
    if (at + 1 >= end) return at;
    next.push_back(at + 1);
  }
  return std::nullopt;
}

// Where an engine that goes on at `address`, the end of a segment, ends up.
std::string whereItGoes(const AssemblerContext& ctx, std::int64_t address,
                        std::int64_t programEnd) {
  // The order of the tests matters: a segment can be placed at or past the end of the program, and
  // naming it there would hide that no statement wrote a word at that address.
  if (address >= kMemoryWords) return "past program memory, where it stops with an error";
  if (address < programEnd)
    for (const SegmentSite& site : ctx.segmentSites)
      if (site.address == address) return "the start of segment " + quoted(site.name);
  return "past the end of the program, where no statement wrote a word and 0000 runs as rst";
}

}  // namespace

void checkSegments(const AssemblerContext& ctx, std::vector<ProgramNote>& notes) {
  const std::vector<const SegmentSite*> byName = segmentsByName(ctx);
  std::string names;
  // Only the segments that engines run are listed, at most kSegmentLines of them.
  for (std::size_t i = 0; i < byName.size() && i < kSegmentLines; ++i)
    names += (i == 0 ? "" : ", ") + quoted(byName[i]->name);
  std::size_t inSource = 0;
  for (const SegmentSite& site : ctx.segmentSites) {
    if (!site.inTable) continue;
    // Both orders hold just the segments in the table, so the index stays in range. After the
    // increment, inSource is the 1-based place in the source. With "b" written before "a", the
    // first site "b" meets "a" at index 0 and is reported as 1st in the source but 2nd by name.
    if (byName[inSource++] == &site) continue;
    const std::size_t rank =
        static_cast<std::size_t>(std::find(byName.begin(), byName.end(), &site) - byName.begin());
    notes.push_back(
        warningAt(site, "segment " + quoted(site.name) + " is the " + ordinal(inSource) +
                            " in the source but the " + ordinal(rank + 1) +
                            " by name, and engine k runs the k-th by name (" + names + ")"));
    // One note is enough, since it lists the names in engine order and a single misplaced segment
    // shifts others too.
    break;
  }
  for (std::size_t i = kSegmentLines; i < byName.size(); ++i)
    notes.push_back(warningAt(*byName[i], "segment " + quoted(byName[i]->name) + " is the " +
                                              ordinal(i + 1) +
                                              " by name: the program files keep three, so no "
                                              "engine runs it"));
  // The binary file fills the lines of missing segments with 5F, and a reader takes
  // trailing 5F lines for missing segments: a real segment there is lost.
  for (std::size_t i = std::min(byName.size(), kSegmentLines); i-- > 0;) {
    // Going backwards, the first segment elsewhere ends the search, as those before it are not
    // trailing. Starts of 00, 5F, 5F give notes for engines 3 and 2; 00, 5F, 10 give none.
    if (byName[i]->address != kSegmentFiller) break;
    notes.push_back(warningAt(
        *byName[i], "segment " + quoted(byName[i]->name) +
                        " starts at 5F, which the binary file also writes for no segment: "
                        "loaded from the .bin, engine " +
                        std::to_string(i + 1) +
                        " never runs, while from the .hex it runs from 5F; start the segment "
                        "before 5F"));
  }
}

void checkEngineRuns(const AssemblerContext& ctx, const WordSites& sites,
                     std::vector<ProgramNote>& notes) {
  const std::vector<const SegmentSite*> byName = segmentsByName(ctx);
  // The counter may exceed the memory, but sites, image and `seen` do not, so the walk is bounded
  // by the smaller of the two.
  const std::int64_t programEnd = std::min(ctx.locationCounter, kMemoryWords);
  std::vector<std::int64_t> walked;
  for (std::size_t engine = 0; engine < byName.size() && engine < kSegmentLines; ++engine) {
    const SegmentSite& segment = *byName[engine];
    const std::int64_t start = segment.address;
    // Engines that share a start run the same words, so only the first of them is followed and
    // reported.
    if (std::find(walked.begin(), walked.end(), start) != walked.end()) continue;
    walked.push_back(start);
    // Needs segmentStarts in ascending order. Searching for a strictly greater start skips
    // segments at the same address: with starts 00, 10, 10 and 20, a segment at 10 ends at 20 and
    // is not taken as empty.
    const auto after = std::upper_bound(ctx.segmentStarts.begin(), ctx.segmentStarts.end(), start);
    const std::int64_t end =
        std::min(after == ctx.segmentStarts.end() ? programEnd : *after, programEnd);
    const std::string who = "engine " + std::to_string(engine + 1);
    // Leaving here also guarantees runOff a start inside the program and an end beyond it.
    if (start >= programEnd) {
      // Past the memory the program's size is the news; before it, a segment left empty.
      notes.push_back(
          warningAt(segment, who + " starts segment " + quoted(segment.name) + " at " +
                                 intToHex(start, 2) + ", " + whereItGoes(ctx, start, programEnd) +
                                 (start < kMemoryWords ? ": the segment holds no statement" : "")));
      continue;
    }
    const std::optional<std::int64_t> last = runOff(ctx, sites, start, end);
    if (!last) continue;
    // The note goes to the line that wrote the last word, not to the .segment line, since that is
    // where the end or rst is wanted.
    const WordSite& site = sites[static_cast<std::size_t>(*last)];
    notes.push_back(warning(site.lineNumber, site.line, site.statement,
                            who + " can run past the end of segment " + quoted(segment.name) +
                                ": after this statement it goes on at " + intToHex(end, 2) + ", " +
                                whereItGoes(ctx, end, programEnd) +
                                "; end the segment with end or rst, or branch back"));
  }
}

void checkSize(const AssemblerContext& ctx, const Overflow& overflow,
               std::vector<ProgramNote>& notes) {
  if (overflow.lineNumber == 0) return;
  // The note stands at the first statement that crosses the limit, but the numbers are for the
  // whole program: a final counter of 100 is 4 words too many. The 60 in the text is hexadecimal
  // for 96.
  const std::int64_t over = ctx.locationCounter - kMemoryWords;
  notes.push_back(ProgramNote{
      overflow.lineNumber, overflow.line, overflow.statement, Severity::Error, "not enough memory",
      "the program needs " + std::to_string(ctx.locationCounter) + " words, " +
          std::to_string(over) +
          " more than the 96 of program memory: the words from 60 on are left out of the "
          "program files",
      true});
}

void checkSourceText(std::string_view source, bool hasStatements, std::vector<ProgramNote>& notes) {
  const std::string_view text = sourceText(source);
  if (!hasStatements) {
    LineReader lines(text);
    const std::optional<std::string_view> first = lines.next();
    notes.push_back(
        warning(1, first.value_or(std::string_view{}), {},
                std::string(text.empty() ? "the source is empty"
                                         : "the source holds no statement, only comments and empty "
                                           "lines") +
                    ": the program has no word and no segment, so no engine runs"));
  }
  const void* nul = std::memchr(text.data(), '\0', text.size());
  if (nul == nullptr) return;
  const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
  const std::string_view before = text.substr(0, at);
  const std::size_t lineStart = before.rfind('\n') + 1;  // 0 when there is none
  const auto lineNumber =
      static_cast<std::int64_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  LineReader lines(text.substr(lineStart));
  // Counting from the first NUL on gives the total, so one note covers them all.
  const auto count = std::count(text.begin() + static_cast<long>(at), text.end(), '\0');
  notes.push_back(warning(
      lineNumber, lines.next().value_or(std::string_view{}), text.substr(at, 1),
      "the source holds " + std::to_string(count) + " NUL byte" + (count == 1 ? "" : "s") +
          " (the first one here), each read as an ordinary character of the token it stands "
          "in: save the source as ASCII or UTF-8 text (UTF-16 puts a NUL in most characters)"));
}

}  // namespace nimtor
