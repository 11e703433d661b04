// The program with the simulated gimbal camera under Xvfb, in a private home, driven by
// the mouse as a user does it: the top bar's more button opens the settings, the menu
// opens the language page, and a click on each language's chip switches the UI through
// all fourteen languages twice. After every switch the program runs, its main window is
// still mapped, the chip clicked is the one shown chosen, the menu's title was translated
// anew and languageSetting.json holds the language; SIGTERM then ends it with status 0.
#include "VnProgramRun.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The language page's chips in the order it shows them, by the value the settings store.
struct Chip {
    int value;
    const char* code;
};
const Chip kChips[] = {
    {2, "zh_CN"}, {3, "zh_TW"}, {1, "en_US"},  {4, "ja_JP"},  {6, "fr_FR"},  {5, "de_DE"},  {8, "it_IT"},
    {7, "es_ES"}, {9, "po_PO"}, {10, "ta_TA"}, {11, "va_VA"}, {12, "in_IN"}, {13, "ml_ML"}, {14, "fi_FI"},
};
constexpr int kChipCount = int(std::size(kChips));

constexpr QRgb kSurface = 0x2a2b31, kSurfaceRaised = 0x34353c, kAccent = 0x8f6bff;

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

struct Found {
    QRect rect;
    bool chosen = false;
};

// The chips inside `area`: connected regions of the chip fill (raised surface, or the
// accent for the chosen one) of a chip's size, in reading order.
std::vector<Found> findChips(const QImage& shot, const QRect& area)
{
    const int w = area.width(), h = area.height();
    std::vector<signed char> kind(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = shot.pixel(area.x() + x, area.y() + y);
            kind[size_t(y) * w + x] = distance(p, kSurfaceRaised) < 10 ? 1 : distance(p, kAccent) < 10 ? 2 : 0;
        }
    std::vector<Found> chips;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (kind[start] <= 0)
            continue;
        const signed char k = kind[start];
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        stack.assign(1, start);
        kind[start] = -1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            for (int n : {i - 1, i + 1, i - w, i + w}) {
                if (n < 0 || n >= w * h || (n % w != x && n / w != y) || kind[n] != k)
                    continue;
                kind[n] = -1;
                stack.push_back(n);
            }
        }
        // A chip is 32 high with a one-pixel border and at least 96 wide.
        const QRect r(area.x() + x0, area.y() + y0, x1 - x0 + 1, y1 - y0 + 1);
        if (r.width() >= 90 && r.height() >= 26 && r.height() <= 32)
            chips.push_back({r, k == 2});
    }
    std::sort(chips.begin(), chips.end(), [](const Found& a, const Found& b) {
        if (std::abs(a.rect.top() - b.rect.top()) > 8)
            return a.rect.top() < b.rect.top();
        return a.rect.left() < b.rect.left();
    });
    return chips;
}

// Rows of `area` with text on them (bright pixels), merged into bands; their vertical centres.
QList<int> textBands(const QImage& shot, const QRect& area)
{
    QList<int> centres;
    int first = -1, last = -1;
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
        bool text = false;
        for (int x = area.left(); y <= area.bottom() && x <= area.right() && !text; ++x)
            text = qGray(shot.pixel(x, y)) > 150;
        if (text) {
            if (first < 0)
                first = y;
            last = y;
        } else if (first >= 0 && y - last > 4) {
            centres << (first + last) / 2;
            first = -1;
        }
    }
    return centres;
}

class LanguageProgram : public ::testing::Test {
protected:
    void SetUp() override { home_.setScenario("gimbal-camera"); }

    bool waitFor(const std::function<bool()>& done, int ms = 30000) { return run_.waitFor(done, ms); }

    // A helper's standard output and a space, so that a success is never empty; empty when it failed.
    QString run(const QString& program, const QStringList& args)
    {
        QProcess q;
        q.start(program, args);
        const bool ok =
            vn::test::finishProcess(q, 20000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
        run_.output();
        return ok ? QString::fromUtf8(q.readAllStandardOutput()) + " " : QString();
    }

    bool click(QPoint at)
    {
        return !run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}).isEmpty();
    }

    QImage screenshot()
    {
        const QString shot = home_.tmpFile("shot.png");
        if (run("import", {"-window", "root", shot}).isEmpty())
            return {};
        return QImage(shot);
    }

    bool mapped() { return run("xwininfo", {"-id", windowId_}).contains("Map State: IsViewable"); }

    // The stored language as Python's json module reads languageSetting.json.
    int storedLanguage()
    {
        const QString file = home_.appDataDir() + "/languageSetting.json";
        const QString v =
            run("/usr/bin/python3", {"-c", "import json,sys; print(json.load(open(sys.argv[1]))['language'])", file});
        bool ok = false;
        const int value = v.trimmed().toInt(&ok);
        return ok ? value : -1;
    }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
    QString windowId_;
};

}  // namespace

TEST_F(LanguageProgram, EveryLanguageTwiceByTheMouseKeepsTheWindowAndEndsCleanly)
{
    ASSERT_TRUE(run_.start());
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("base resolution"); }, 60000)) << run_.tail(3000);

    windowId_ = run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO"})
                    .section('\n', 0, 0)
                    .trimmed();
    ASSERT_FALSE(windowId_.isEmpty());
    ASSERT_TRUE(mapped());
    static const QRegularExpression geometryLine("Position: (\\d+),(\\d+).*Geometry: (\\d+)x(\\d+)",
                                                 QRegularExpression::DotMatchesEverythingOption);
    const auto g = geometryLine.match(run("xdotool", {"getwindowgeometry", windowId_}));
    ASSERT_TRUE(g.hasMatch());
    const QRect window(g.captured(1).toInt(), g.captured(2).toInt(), g.captured(3).toInt(), g.captured(4).toInt());

    // The more button is the last of the title-bar buttons at the right end of the window's
    // top bar: 28 square, 24 from the right edge, centred in the 48 high bar.
    const QPoint more(window.right() - 24 - 14, window.top() + 24);

    // The settings dialog: at most 1124 x 580, 10 from each edge of a smaller window, centred.
    const QSize dialogSize(std::min(1124, window.width() - 20), std::min(580, window.height() - 20));
    const QRect dialog(window.topLeft() + QPoint((window.width() - dialogSize.width()) / 2,
                                                 (window.height() - dialogSize.height()) / 2),
                       dialogSize);
    const QRect menu(dialog.left() + 24, dialog.top() + 12, 160, dialog.height() - 24);
    const QRect title(dialog.left() + 12, dialog.top() + 12, 180, 40);
    const QRect page(dialog.left() + 224, dialog.top() + 24, dialog.width() - 248, 240);

    ASSERT_TRUE(click(more));
    QImage shot;
    QList<int> bands;
    const auto dialogShown = [&] {
        shot = screenshot();
        if (shot.isNull() || distance(shot.pixel(menu.left(), menu.bottom()), kSurface) > 8)
            return false;
        bands = textBands(shot, menu);
        return bands.size() == 10;
    };
    ASSERT_TRUE(waitFor(dialogShown)) << "settings dialog not shown, text bands in its menu: " << bands.size();
    // The menu's title, then its nine entries; the language page is the fifth.
    ASSERT_TRUE(click(QPoint(menu.left() + 60, bands[5])));
    std::vector<Found> chips;
    const auto pageShown = [&] {
        shot = screenshot();
        chips = shot.isNull() ? std::vector<Found>{} : findChips(shot, page);
        return chips.size() == size_t(kChipCount);
    };
    ASSERT_TRUE(waitFor(pageShown)) << "language chips found: " << chips.size();
    const auto chosen = [](const std::vector<Found>& c) {
        const auto it = std::find_if(c.begin(), c.end(), [](const Found& f) { return f.chosen; });
        return it == c.end() ? -1 : int(it - c.begin());
    };
    int current = chosen(chips);
    ASSERT_GE(current, 0) << "no chip shown chosen";

    for (int step = 1; step <= 2 * kChipCount; ++step) {
        const int next = (current + 1) % kChipCount;
        const Chip& want = kChips[next];
        const QImage before = shot.copy(title);
        const qsizetype from = run_.output().size();
        ASSERT_TRUE(click(chips[next].rect.center())) << want.code;
        const QByteArray switched = "emit sigLanguageChanged " + QByteArray::number(want.value) + " ";
        // Switched, shown chosen and the menu's title translated anew.
        const auto switchedShown = [&] {
            if (run_.output().indexOf(switched, from) < 0)
                return false;
            shot = screenshot();
            chips = shot.isNull() ? std::vector<Found>{} : findChips(shot, page);
            return chips.size() == size_t(kChipCount) && chosen(chips) == next && shot.copy(title) != before;
        };
        ASSERT_TRUE(waitFor(switchedShown))
            << "step " << step << " to " << want.code << ": chips " << chips.size() << ", chosen " << chosen(chips)
            << ", main window " << (mapped() ? "mapped" : "not mapped") << "\n"
            << run_.output().mid(from).right(3000).toStdString();
        ASSERT_TRUE(mapped()) << "step " << step << " to " << want.code;
        EXPECT_TRUE(vn::test::waitUntil([&] { return storedLanguage() == want.value; }, 10000)) << want.code;
        current = next;
    }

    ASSERT_TRUE(run_.terminatesWith(0, 60000));
    EXPECT_FALSE(run_.output().contains("Sanitizer")) << run_.tail(6000);
    EXPECT_FALSE(run_.output().contains("runtime error:")) << run_.tail(6000);
}
