// The program under a private PulseAudio daemon and Xvfb with speakers named in markup (an
// image 99999 px wide, a link, an entity, a heading), one of them the default: the speaker
// list opens by a click, the program lives on, and every entry shows its name as written,
// as plain text as wide as the font measures that text (TextMetrics), then exits cleanly.
#include "PrivatePulse.h"
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Screen points of the 1440x760 window at the screen's origin, as the audio page test uses.
constexpr QPoint kAudioButton(55, 103);
constexpr QPoint kOutputSection(236, 83);

struct MarkupSink {
    QString name;
    QString description;
};
// No single quotes: the module argument quotes the description with them.
const MarkupSink kSinks[] = {
    {"vn_markup_image", R"(<b>x</b><img src="file:///nonexistent/a.png" width=99999 height=99999>)"},
    {"vn_markup_link", R"(<a href="http://x.invalid/">Tom &amp; Jerry</a> & <i>co</i>)"},
    {"vn_markup_heading", R"(<h1>Big</h1><br/>line two &lt;3 <table width=99999><tr><td>c</td></tr></table>)"},
};

// Reports where the speaker list is, and while its popup is open, every text item of every
// entry: its text format, its implicit width, the width TextMetrics gives that text as plain
// text in that item's font, its text and the entry's.
const QByteArray kDriver = QByteArray(R"(import QtQuick
QtObject {
  id: d
  property var root: null
  property string lastList: ""
  property var seen: ({})
  property var metrics: TextMetrics {}
)") + vn::test::kDriverFindRoot +
                           R"(
  function find(it, name) {
    if ((it.objectName || "") === name) return it
    for (var i = 0; i < it.children.length; ++i) { var r = d.find(it.children[i], name); if (r) return r }
    return null
  }
  function texts(it, out) {
    if (it.visible && it.textFormat !== undefined && typeof it.text === "string" && it.text !== "") out.push(it)
    for (var i = 0; i < it.children.length; ++i) d.texts(it.children[i], out)
    return out
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      if (!d.root) d.root = d.findRoot()
      if (!d.root) return
      var list = d.find(d.root, "speakerList")
      if (!list) return
      var c = list.mapToGlobal(list.width / 2, list.height / 2)
      var line = Math.round(c.x) + " " + Math.round(c.y) + " " + list.count + " " + list.visible + " " + list.popup.opened
      if (line !== d.lastList) { d.lastList = line; console.info("[drive] list " + line + " end") }
      if (!list.popup.opened) return
      var entries = list.popup.contentItem.contentItem.children
      for (var i = 0; i < entries.length; ++i) {
        var e = entries[i]
        if (typeof e.text !== "string") continue
        var t = d.texts(e, [])
        for (var j = 0; j < t.length; ++j) {
          d.metrics.font = t[j].font
          d.metrics.text = t[j].text
          var l = "format " + t[j].textFormat + " width " + t[j].implicitWidth.toFixed(1) + " plain "
                  + d.metrics.advanceWidth.toFixed(1) + " text " + JSON.stringify(t[j].text) + " entry "
                  + JSON.stringify(e.text)
          if (!d.seen[l]) { d.seen[l] = true; console.info("[drive] entry " + l + " end") }
        }
      }
    }
  }
}
)";

struct Entry {
    int format = -1;
    double width = 0;
    double plain = 0;
    QString text;
};

// The entries the driver reported so far, by the entry's text as its row shows it (a row's
// text has its & doubled, so that it registers no shortcut).
std::map<QString, Entry> entries(const QByteArray& out)
{
    static const QRegularExpression re(
        R"(\[drive\] entry format (\d+) width ([\d.]+) plain ([\d.]+) text (".*") entry (".*") end)");
    std::map<QString, Entry> found;
    for (auto it = re.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        const QJsonArray both =
            QJsonDocument::fromJson(("[" + m.captured(4) + "," + m.captured(5) + "]").toUtf8()).array();
        found[both.at(1).toString().replace(QStringLiteral("&&"), QStringLiteral("&"))] = {
            m.captured(1).toInt(), m.captured(2).toDouble(), m.captured(3).toDouble(), both.at(0).toString()};
    }
    return found;
}

// How a program that is no longer running ended, a crash as its signal; empty while it runs.
std::string howItEnded(vn::test::ProgramRun& run)
{
    if (run.running())
        return {};
    run.waitForExit(15000);
    const auto signal = run.endedBySignal();
    return std::string("the program ended: ") + signal.message() + "\n";
}

}  // namespace

TEST(AudioNamesProgram, SpeakersNamedInMarkupAreListedAsTheirPlainText)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    QStringList names{QStringLiteral("Null Output")};
    for (const auto& s : kSinks) {
        QString quoted = s.description;
        quoted.replace('"', QStringLiteral("\\\""));
        ASSERT_EQ(runProgram("pactl", {"load-module", "module-null-sink", "sink_name=" + s.name,
                                       "sink_properties=\"device.description='" + quoted + "'\""}),
                  0)
            << s.name.toStdString();
        ASSERT_TRUE(pactlOutput({"list", "sinks"}).contains("Description: " + s.description)) << s.name.toStdString();
        names << s.description;
    }
    ASSERT_EQ(runProgram("pactl", {"set-default-sink", kSinks[0].name}), 0);
    names << "Follow System(" + kSinks[0].description + ")";

    vn::test::ProgramHome home;
    home.setScenario(QStringLiteral(VN_SCENARIO));
    home.setEnglishSession();
    ASSERT_TRUE(home.setDriver(kDriver));
    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForOutput("Speaker init sync on startup", 60000)) << run.tail();
    ASSERT_TRUE(vn::test::clickAt(kAudioButton));
    ASSERT_TRUE(vn::test::clickAt(kOutputSection));

    // The list on screen with every speaker, then opened where the driver says it is.
    static const QRegularExpression listLine(R"(\[drive\] list (\d+) (\d+) (\d+) true false end)");
    QPoint list;
    ASSERT_TRUE(run.waitFor(
        [&] {
            for (auto it = listLine.globalMatch(QString::fromUtf8(run.output())); it.hasNext();) {
                const auto m = it.next();
                if (m.captured(3).toInt() == names.size())
                    list = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
            }
            return !list.isNull();
        },
        30000))
        << howItEnded(run) << run.tail();
    ASSERT_TRUE(vn::test::clickAt(list));
    const bool listed = run.waitFor(
        [&] {
            const auto found = entries(run.output());
            return std::all_of(names.begin(), names.end(), [&](const QString& n) { return found.count(n) > 0; });
        },
        30000);
    vn::test::screenshot(QStringLiteral(VN_SCREENSHOT_DIR) + "/audio_names_speakers.png");
    ASSERT_TRUE(listed) << howItEnded(run) << run.tail(6000);

    const auto found = entries(run.output());
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        const Entry& e = found.at(n);
        EXPECT_EQ(e.format, 0) << "Text.PlainText";
        EXPECT_EQ(e.text, n);
        // Within a pixel and a half: the item rounds its line's width.
        EXPECT_LE(std::abs(e.width - e.plain), 1.5) << e.width << " " << e.plain;
    }
    EXPECT_TRUE(run.terminatesWith(0, 30000)) << run.tail();
}
