#pragma once

// Where the program's named items are, for program tests that click with xdotool: a QML
// driver reports, as they change, the window centre, visibility (inside every clipping
// parent) and text of the items whose names start with one of the given prefixes, and the
// window rectangle of the first preview item; the test reads the reports from the log.

#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace vn::test {

struct ReportedItem {
    QPoint centre;
    bool shown = false;
    QString text;
};

// `members` are further QML members of the driver object (its id is `d`).
inline QByteArray itemReportDriver(const QStringList& prefixes, const QByteArray& members = {})
{
    QStringList quoted;
    for (const QString& p : prefixes)
        quoted << "\"" + p + "\"";
    return QStringLiteral(R"(import QtQuick
QtObject {
  id: d
  property var root: null
  property var seen: ({})
  // An item that left the tree (a closed popup's) is reported hidden.
  property var visited: ({})
  property string previewSeen: ""
  readonly property var prefixes: [%1]
  function firstPreview() {
    if (typeof previewVM === "undefined" || !previewVM) return null
    var l = previewVM.previewItemList
    for (var i = 0; l && i < l.length; ++i)
      if (l[i].item) return l[i].item
    return null
  }
  function watched(name) {
    for (var i = 0; i < prefixes.length; ++i)
      if (name.indexOf(prefixes[i]) === 0) return true
    return false
  }
  function shown(it) {
    if (!it.visible || it.width <= 0 || it.height <= 0) return false
    for (var a = it.parent; a; a = a.parent) {
      if (!a.visible) return false
      if (a.clip) {
        var p = it.mapToItem(a, it.width / 2, it.height / 2)
        if (p.x < 0 || p.y < 0 || p.x > a.width || p.y > a.height) return false
      }
    }
    return true
  }
  function walk(it) {
    var name = it.objectName || ""
    if (watched(name)) {
      var c = it.mapToItem(null, it.width / 2, it.height / 2)
      var line = Math.round(c.x) + " " + Math.round(c.y) + " " + (shown(it) ? 1 : 0)
                 + (typeof it.text === "string" ? " " + it.text : "")
      visited[name] = true
      if (seen[name] !== line) { seen[name] = line; console.info("[drive] at " + name + " " + line) }
    }
    for (var i = 0; i < it.children.length; ++i) walk(it.children[i])
  }
  property var ticker: Timer {
    interval: 200; repeat: true; running: true
    onTriggered: {
      var p = d.firstPreview()
      if (!p) return
      if (!d.root) { d.root = p; while (d.root.parent) d.root = d.root.parent }
      var o = p.mapToItem(null, 0, 0)
      var rect = Math.round(o.x) + " " + Math.round(o.y) + " " + Math.round(p.width) + " " + Math.round(p.height)
      if (rect !== d.previewSeen) { d.previewSeen = rect; console.info("[drive] preview " + rect) }
      d.visited = ({})
      d.walk(d.root)
      for (var name in d.seen)
        if (!d.visited[name] && d.seen[name] !== "0 0 0") { d.seen[name] = "0 0 0"; console.info("[drive] at " + name + " 0 0 0") }
    }
  }
%2}
)")
        .arg(quoted.join(", "), QString::fromUtf8(members))
        .toUtf8();
}

// The newest report of every item in the output.
inline std::map<QString, ReportedItem> reportedItems(const QByteArray& out)
{
    static const QRegularExpression line(QStringLiteral("\\[drive\\] at (\\S+) (-?\\d+) (-?\\d+) ([01]) ?([^\\n]*)"));
    std::map<QString, ReportedItem> found;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        found[m.captured(1)] = {{m.captured(2).toInt(), m.captured(3).toInt()}, m.captured(4) == "1", m.captured(5)};
    }
    return found;
}

// The newest window rectangle of the first preview item; empty before one is reported.
inline QRect reportedPreview(const QByteArray& out)
{
    static const QRegularExpression line(QStringLiteral("\\[drive\\] preview (-?\\d+) (-?\\d+) (\\d+) (\\d+)"));
    QRect rect;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        rect = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }
    return rect;
}

inline bool clickItem(const ReportedItem& item)
{
    return item.shown &&
           xdotool({"mousemove", QString::number(item.centre.x()), QString::number(item.centre.y()), "click", "1"});
}

// Waits until the item is shown (and `also` holds for it), then until it has kept its place
// for a second: a popup grows into its size and a page lays out its rows after they appear,
// so a first report can be a place the item is about to leave. Not shown in time: hidden.
inline ReportedItem settledItem(ProgramRun& app, const QString& name, int timeoutMs,
                                const std::function<bool(const ReportedItem&)>& also = {})
{
    ReportedItem found;
    const auto current = [&] {
        const auto all = reportedItems(app.output());
        const auto it = all.find(name);
        return it == all.end() ? ReportedItem{} : it->second;
    };
    if (!app.waitFor(
            [&] {
                found = current();
                return found.shown && (!also || also(found));
            },
            timeoutMs))
        return {};
    for (int turn = 0; turn < 50; ++turn) {
        const ReportedItem before = found;
        if (!app.waitFor([&] { return current().centre != before.centre || !current().shown; }, 1000))
            return found;
        found = current();
        if (!found.shown || (also && !also(found)))
            return settledItem(app, name, timeoutMs, also);
    }
    return found;
}

}  // namespace vn::test
