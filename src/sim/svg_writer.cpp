// A lane is drawn change by change while that stays readable; past a few changes per
// pixel it is drawn from each pixel column's mean, lowest and highest level instead, so a
// long fast animation gives a picture of bounded size. Events that fall on one pixel column share
// one marker, and a label is left out where it would overlap another.
#include "sim/svg_writer.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/text.hpp"
#include "runtime/utf8.hpp"
#include "sim/run_text.hpp"

namespace nimtor::sim {

namespace {

constexpr double kLeft = 90;
constexpr double kRight = 30;
constexpr double kEventTop = 66;
constexpr int kLabelRows = 3;
constexpr double kLabelRowHeight = 14;
constexpr double kLaneHeight = 56;
constexpr double kLaneGap = 12;
constexpr double kCharWidth = 6.2;  // of the 11-pixel label font, for overlap checks

// A coordinate with at most one decimal, locale-free.
std::string num(double v) {
  const auto tenths = static_cast<std::int64_t>(std::llround(v * 10));
  const std::int64_t whole = tenths / 10;
  const std::int64_t rest = tenths % 10;
  std::string text = (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
  if (rest != 0) text += "." + std::to_string(rest < 0 ? -rest : rest);
  return text;
}

// XML text: a file name may hold bytes that are not UTF-8 and control characters, which
// no XML document may contain, not even as character references.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : printableText(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string shortKind(EventKind kind) {
  return kind == EventKind::Interrupt ? "int" : std::string(eventName(kind));
}

struct Plot {
  double left = kLeft;
  double width = 0;
  std::int64_t span = 1;
  double x(double tick) const { return left + width * tick / static_cast<double>(span); }
};

// The y of `level` in a lane whose foot is at `bottom`.
double levelY(double bottom, double level) {
  return bottom - 2 - (kLaneHeight - 4) * level / 255.0;
}

// A lane's step line `line`, over the shaded area under it.
void appendStepLine(std::string& svg, const std::string& line, const Plot& plot, double bottom,
                    const char* colour) {
  svg += "<path d=\"" + line + "V" + num(bottom) + "H" + num(plot.left) + "Z\" fill=\"" + colour +
         "\" fill-opacity=\"0.18\" stroke=\"none\"/>\n";
  svg +=
      "<path d=\"" + line + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.5\"/>\n";
}

// The step line and the area under it, change by change.
void exactLane(std::string& svg, const std::vector<LevelChange>& lane, const Plot& plot, double top,
               const char* colour) {
  const double bottom = top + kLaneHeight;
  const auto y = [&](unsigned level) { return levelY(bottom, level); };
  std::string line = "M" + num(plot.x(0)) + " " + num(y(lane.front().level));
  for (std::size_t i = 1; i < lane.size(); ++i)
    line += "H" + num(plot.x(static_cast<double>(lane[i].tick))) + "V" + num(y(lane[i].level));
  line += "H" + num(plot.left + plot.width);
  appendStepLine(svg, line, plot, bottom, colour);
}

// Each pixel column's mean level as a line over the area under it, and the band from
// its lowest to its highest level behind them, faint, to show the flicker.
void bandLane(std::string& svg, const Recording& recording, std::size_t output, const Plot& plot,
              double top, const char* colour) {
  const double bottom = top + kLaneHeight;
  const auto y = [&](double level) { return levelY(bottom, level); };
  const auto count = static_cast<std::size_t>(plot.width);
  const std::vector<ColumnLevel> columns = recording.columns(output, plot.span, count);
  std::string line = "M" + num(plot.left) + " " + num(y(columns.front().mean));
  std::string band;
  for (std::size_t c = 0; c < count; ++c) {
    const double x = plot.left + static_cast<double>(c);
    line += "V" + num(y(columns[c].mean)) + "H" + num(x + 1);
    if (columns[c].highest > columns[c].lowest)
      band +=
          "M" + num(x + 0.5) + " " + num(y(columns[c].lowest)) + "V" + num(y(columns[c].highest));
  }
  svg += "<path d=\"" + band + "\" fill=\"none\" stroke=\"" + colour +
         "\" stroke-opacity=\"0.25\" stroke-width=\"1\"/>\n";
  appendStepLine(svg, line, plot, bottom, colour);
}

struct Marker {
  double x = 0;
  bool error = false;
  std::string label;
};

// Events grouped by pixel column, each group labelled "E1 int end, E2 end".
std::vector<Marker> markers(const std::vector<Event>& events, const Plot& plot) {
  std::vector<Marker> result;
  int lastEngine = -1;
  for (const Event& e : events) {
    const double x = std::floor(plot.x(static_cast<double>(e.tick))) + 0.5;
    if (result.empty() || result.back().x != x) {
      result.push_back(Marker{x, false, ""});
      lastEngine = -1;
    }
    Marker& m = result.back();
    m.error = m.error || isError(e.kind);
    if (e.engine == 0) {
      m.label += std::string(m.label.empty() ? "" : ", ") + shortKind(e.kind);
    } else if (e.engine == lastEngine) {
      m.label += " " + shortKind(e.kind);
    } else {
      m.label += std::string(m.label.empty() ? "" : ", ") + "E" + std::to_string(e.engine) + " " +
                 shortKind(e.kind);
    }
    lastEngine = e.engine;
  }
  return result;
}

}  // namespace

void writeSvg(std::ostream& out, const Recording& recording, const SvgOptions& options) {
  const RunResult& result = recording.result;
  Plot plot;
  plot.width = std::max(200.0, options.width - kLeft - kRight);
  plot.span = std::max<std::int64_t>(result.lastTick, 1);
  const double spanSeconds = static_cast<double>(plot.span) / kTicksPerSecond;

  std::vector<std::size_t> lit;
  for (std::size_t o = 0; o < kOutputCount; ++o)
    if (recording.lit(o)) lit.push_back(o);
  const std::vector<Marker> marks = markers(recording.events, plot);
  const double lanesTop = kEventTop + (marks.empty() ? 0 : kLabelRows * kLabelRowHeight + 8);
  const double lanesBottom =
      lanesTop +
      static_cast<double>(std::max<std::size_t>(lit.size(), 1)) * (kLaneHeight + kLaneGap) -
      kLaneGap;
  const double axisY = lanesBottom + 6;
  const double footerTop = axisY + 48;
  const double height = footerTop + 18.0 * static_cast<double>(result.engines.size() + 1) + 12;
  const double totalWidth = plot.left + plot.width + kRight;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(totalWidth) + "\" height=\"" +
         num(height) + "\" viewBox=\"0 0 " + num(totalWidth) + " " + num(height) +
         "\" font-family=\"sans-serif\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  const std::string title = options.title.empty() ? "LED engines" : std::string(options.title);
  svg += "<title>" + escaped(title) + "</title>\n";
  svg += "<text x=\"" + num(kLeft) + "\" y=\"30\" font-size=\"20\" font-weight=\"bold\">" +
         escaped(title) + "</text>\n";
  svg += "<text x=\"" + num(kLeft) + "\" y=\"52\" font-size=\"13\" fill=\"#555\">" +
         "Brightness (0 to 255) of each output that lit, 0 to " + secondsText(result.lastTick, 4) +
         " s; " + std::to_string(result.engines.size()) +
         (result.engines.size() == 1 ? " engine" : " engines") + "</text>\n";

  // Lane backgrounds, then the time grid over them, then the levels.
  for (std::size_t i = 0; i < lit.size(); ++i) {
    const double top = lanesTop + static_cast<double>(i) * (kLaneHeight + kLaneGap);
    svg += "<rect x=\"" + num(plot.left) + "\" y=\"" + num(top) + "\" width=\"" + num(plot.width) +
           "\" height=\"" + num(kLaneHeight) + "\" fill=\"#f4f4f4\"/>\n";
    svg += "<text x=\"" + num(kLeft - 12) + "\" y=\"" + num(top + kLaneHeight / 2 + 5) +
           "\" font-size=\"14\" text-anchor=\"end\">" + laneName(lit[i]) + "</text>\n";
  }
  if (lit.empty()) {
    svg += "<text x=\"" + num(plot.left + plot.width / 2) + "\" y=\"" +
           num(lanesTop + kLaneHeight / 2 + 5) +
           "\" font-size=\"14\" text-anchor=\"middle\" fill=\"#555\">No output lit</text>\n";
  }
  const std::vector<AxisMark> axis = axisMarks(spanSeconds, 12);
  svg += "<g stroke=\"#d8d8d8\" stroke-width=\"1\">\n";
  for (const AxisMark& m : axis) {
    const double x = std::floor(plot.left + plot.width * m.seconds / spanSeconds) + 0.5;
    svg += "<line x1=\"" + num(x) + "\" y1=\"" + num(lanesTop) + "\" x2=\"" + num(x) + "\" y2=\"" +
           num(lanesBottom) + "\"/>\n";
  }
  svg += "</g>\n";
  for (std::size_t i = 0; i < lit.size(); ++i) {
    const double top = lanesTop + static_cast<double>(i) * (kLaneHeight + kLaneGap);
    const std::vector<LevelChange>& lane = recording.lanes[lit[i]];
    if (static_cast<double>(lane.size()) <= 2 * plot.width)
      exactLane(svg, lane, plot, top, kOutputColours[lit[i]]);
    else
      bandLane(svg, recording, lit[i], plot, top, kOutputColours[lit[i]]);
  }

  // The time axis.
  svg += "<g stroke=\"#333\" stroke-width=\"1\">\n<line x1=\"" + num(plot.left) + "\" y1=\"" +
         num(axisY + 0.5) + "\" x2=\"" + num(plot.left + plot.width) + "\" y2=\"" +
         num(axisY + 0.5) + "\"/>\n";
  for (const AxisMark& m : axis) {
    const double x = std::floor(plot.left + plot.width * m.seconds / spanSeconds) + 0.5;
    svg += "<line x1=\"" + num(x) + "\" y1=\"" + num(axisY) + "\" x2=\"" + num(x) + "\" y2=\"" +
           num(axisY + 6) + "\"/>\n";
  }
  svg += "</g>\n<g font-size=\"12\" text-anchor=\"middle\" fill=\"#333\">\n";
  for (const AxisMark& m : axis) {
    const double x = plot.left + plot.width * m.seconds / spanSeconds;
    svg += "<text x=\"" + num(x) + "\" y=\"" + num(axisY + 21) + "\">" + m.label + " s</text>\n";
  }
  svg += "</g>\n";

  // Event markers over everything, labels in the first row where they fit.
  std::vector<double> rowEnds(kLabelRows, -1e9);
  svg += "<g font-size=\"11\">\n";
  for (const Marker& m : marks) {
    const char* colour = m.error ? "#c00000" : "#666";
    svg += "<line x1=\"" + num(m.x) + "\" y1=\"" + num(kEventTop) + "\" x2=\"" + num(m.x) +
           "\" y2=\"" + num(lanesBottom) + "\" stroke=\"" + colour +
           "\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n";
    const double labelWidth = kCharWidth * static_cast<double>(m.label.size());
    const bool fitsRight = m.x + 3 + labelWidth <= totalWidth;
    const double start = fitsRight ? m.x + 3 : m.x - 3 - labelWidth;
    for (std::size_t row = 0; row < rowEnds.size(); ++row) {
      if (start < rowEnds[row] + 6) continue;
      svg += "<text x=\"" + num(fitsRight ? m.x + 3 : m.x - 3) + "\" y=\"" +
             num(kEventTop + 11 + kLabelRowHeight * static_cast<double>(row)) + "\" fill=\"" +
             colour + "\"" + (fitsRight ? "" : " text-anchor=\"end\"") + ">" + escaped(m.label) +
             "</text>\n";
      rowEnds[row] = start + labelWidth;
      break;
    }
  }
  svg += "</g>\n";

  // How it ended.
  svg += "<g font-size=\"13\" fill=\"#333\">\n";
  double y = footerTop;
  for (std::size_t k = 0; k < result.engines.size(); ++k, y += 18) {
    const EngineEnding& e = result.engines[k];
    std::string text = "Engine " + std::to_string(k + 1) + ": " + endingText(e);
    if (e.ending != Ending::Running && e.ending != Ending::WaitingForTriggers)
      text += ", " + secondsText(e.tick, 4) + " s";
    svg += "<text x=\"" + num(kLeft) + "\" y=\"" + num(y) + "\">" + escaped(text) + "</text>\n";
  }
  svg += "<text x=\"" + num(kLeft) + "\" y=\"" + num(y) +
         "\" font-weight=\"bold\">Run: " + escaped(runEndText(result)) + "</text>\n</g>\n</svg>\n";
  out << svg;
}

}  // namespace nimtor::sim
