// Writes large engine sources for the benchmarks to standard output:
//   make_source mixed N     N lines mixing every statement kind, labels (also referred to
//                           before their definition), comments and blank lines
//   make_source labels N    N distinct labels, each on a statement, referred to by branches
//   make_source comments N  N long comment lines between a few statements
//   make_source long N      N statements of about 2 000 characters (operands never read)
//   make_source errors N    N lines, one in ten faulty in one of many ways
// The output depends only on the arguments, so runs on different machines compare.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A fixed generator: the standard distributions differ between libraries.
class Random {
 public:
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>((state_ >> 33) % bound);
  }

 private:
  std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

class Writer {
 public:
  ~Writer() { flush(); }
  void line(std::string_view text) {
    buffer_.append(text);
    buffer_.push_back('\n');
    if (buffer_.size() > (1 << 20)) flush();
  }
  void flush() {
    std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
    buffer_.clear();
  }

 private:
  std::string buffer_;
};

constexpr std::string_view kVariables[] = {"ra", "rb", "rc", "rd"};
constexpr std::string_view kTimes[] = {"0.001", "0.005", "0.01", "0.02", "0.1", "0.25", "0.49"};
constexpr std::string_view kFixed[] = {"rst",         "int",          "mux_clr",     "mux_ld_next",
                                       "mux_ld_prev", "mux_map_next", "mux_map_prev"};
constexpr std::string_view kMuxLabel[] = {"mux_ld_start", "mux_ld_end", "mux_ld_addr",
                                          "mux_map_start", "mux_map_addr"};
constexpr std::string_view kComments[] = {
    "; fade the status LED in before the main loop",
    "; engine 2 waits here for the trigger from engine 1",
    "; keep the PWM step small: the ramp must stay smooth",
    "; table of LED numbers for the multiplexer",
};

std::string labelName(long n) {
  std::string name(1, 'L');  // appended, not "L" + ...: g++ 12 warns falsely on that
  name += std::to_string(n);
  return name;
}

std::string var(Random& r) {
  return std::string(kVariables[r.next(4)]);
}
std::string num(Random& r, std::uint32_t bound) {
  return std::to_string(r.next(bound));
}

void mixed(long lines) {
  Random r;
  Writer out;
  long label = 0;       // labels defined so far
  long address = 0;     // location counter, to keep conditional jumps in range
  std::string pending;  // a label referred to ahead of its definition
  for (long i = 0; i < lines; ++i) {
    const std::uint32_t kind = r.next(100);
    std::string text;
    const std::string next = labelName(label);
    const std::string previous = labelName(label > 0 ? label - 1 : 0);
    if (kind < 8) {
      text = std::string(kComments[r.next(4)]);
    } else if (kind < 11) {
      text = "";
    } else if (kind < 12) {
      text = ".segment s" + std::to_string(i);
    } else if (kind < 20) {
      text = next + ":";  // a label alone or on a statement
      ++label;
      if (r.next(2) == 0) {
        text += "  " + std::string(kFixed[r.next(7)]);
        ++address;
      }
    } else {
      ++address;
      const std::string indent = "        ";
      switch (r.next(16)) {
        case 0:
          text = "ld " + var(r) + ", " + num(r, 256);
          break;
        case 1:
          text = "add " + var(r) + ", " + num(r, 256) + "   ; step";
          break;
        case 2:
          text = "sub " + var(r) + ", " + var(r) + ", " + var(r);
          break;
        case 3:
          text = "set_pwm " + (r.next(2) ? num(r, 256) : var(r));
          break;
        case 4:
          text = "wait " + std::string(kTimes[r.next(7)]);
          break;
        case 5:
          text = "ramp " + std::string(kTimes[r.next(7)]) + ", -" + num(r, 255);
          break;
        case 6:
          text = "ramp " + var(r) + ", 1, -" + var(r);
          break;
        case 7:
          text = "mux_sel " + num(r, 10);
          break;
        case 8:
          text = std::string(kFixed[r.next(7)]);
          break;
        case 9:
          text = "branch " + num(r, 64) + ", " + previous;
          break;
        case 10:
          text = "branch " + var(r) + ", " + next + "   ; forward";
          break;
        case 11:
          text = std::string(kMuxLabel[r.next(5)]) + " " + next;
          break;
        case 12:
          text = "trigger w1, s2e";
          break;
        case 13:
          text = "end " + std::string(r.next(2) ? "i" : "r");
          break;
        case 14:
          text = "dw " + num(r, 65536);
          break;
        default:
          // Conditional jumps reach forward at most 31 words, and only inside the
          // first 128 words; elsewhere a jump would be a fault.
          if (address < 90) {
            text = "jne " + var(r) + ", " + var(r) + ", " + next;
          } else {
            text = "ds 0";
            --address;
          }
      }
      text = indent + text;
    }
    out.line(text);
  }
  out.line(labelName(label) + ":");
}

void labels(long count) {
  Random r;
  Writer out;
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    names.push_back("Label_" + std::to_string(r.next(1000000)) + "_" + std::to_string(i));
    out.line(names.back() + ": set_pwm " + num(r, 256));
    // Every fourth statement refers to a label defined earlier, in another letter case.
    if (i % 4 == 3) {
      std::string name = names[static_cast<std::size_t>(i / 2)];
      name[0] = 'l';
      out.line("        branch 2, " + name);
    }
  }
}

void comments(long lines) {
  Writer out;
  const std::string comment = "; " + std::string(200, '-') + " long comment, kept as written";
  for (long i = 0; i < lines; ++i) out.line(i % 50 == 0 ? "        set_pwm 10" : comment);
}

void longLines(long lines) {
  Writer out;
  std::string tail;
  for (int i = 0; tail.size() < 2000; ++i) tail += ", " + std::to_string(i * 37 % 1000);
  for (long i = 0; i < lines; ++i)
    out.line((i % 2 == 0 ? "        dw 5" : "        ld ra, 7") + tail);
}

void errors(long lines) {
  static constexpr std::string_view kFaults[] = {
      "        foo ra, 1",         "        ld re, 5",   "        set_pwm 300",
      "        branch 3, nowhere", "        jne ra, rb", "        wait 7",
      "        ramp 0.3, 256",     "        mux_sel 12", "        dw label",
      "        add ra, rb, 5",     "        trigger",    "        end x",
  };
  static constexpr std::string_view kSound[] = {
      "        set_pwm 128", "        ld ra, 10",       "        wait 0.25",
      "        add rb, 1",   "        mux_sel 3",       "        ramp 0.25, 16",
      "        int",         "        trigger w1, s2e", "        end i",
  };
  Writer out;
  for (long i = 0; i < lines; ++i) {
    out.line(i % 10 == 9 ? kFaults[static_cast<std::size_t>(i / 10) % std::size(kFaults)]
                         : kSound[static_cast<std::size_t>(i % 10)]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_source mixed|labels|comments|long|errors COUNT\n");
    return 2;
  }
  const std::string_view mode = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  if (mode == "mixed") {
    mixed(count);
  } else if (mode == "labels") {
    labels(count);
  } else if (mode == "comments") {
    comments(count);
  } else if (mode == "long") {
    longLines(count);
  } else if (mode == "errors") {
    errors(count);
  } else {
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
  }
  return 0;
}
