// Firmware-server answers and per-model documents on arbitrary bytes: a record comes
// only with a non-empty offered display version (or, for a joined answer, the groups'
// versions), joined groups are in ascending order, and the need test never throws.
#include "Fic760xDeviceClientSevice.h"
#include "FuzzQuiet.h"
#include "PostDeviceClientSevice.h"
#include "VnUpgradeModule.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using vn::fuzz::check;

// Parses the input as one JSON document and feeds it to two families of firmware services. The
// first is tried in all four combinations of joined or single and local or server form, with each
// record checked before the need test runs on it. The second parses the same document into parts,
// applies them and runs its own need test. The local device stays fixed, so only the document
// varies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        vn::fuzz::silenceQtLogging();
        VnUpgradeModule::setAppVersionProvider([] { return QStringLiteral("2.1.15"); });
        return true;
    }();
    (void)once;
    // Bytes that are not a JSON object give an empty object, so the services are still run, on a
    // document without fields.
    const QJsonObject doc = QJsonDocument::fromJson(vn::fuzz::bytesOf(data, size)).object();
    VnDeviceLocalInfo local;
    local.version = QStringLiteral("1.0.0/2.0.0");
    local.sn = QStringLiteral("SN");
    for (bool join : {false, true}) {
        PostDeviceClientSevice service(toDeviceType(1), true, nullptr, join);
        for (bool isLocal : {false, true}) {
            // The returned record is owned here and freed at the end of each round; null means the
            // document was refused.
            std::unique_ptr<PostDeviceRemoteInfo> r(service.fromJson(doc, isLocal));
            if (!r)
                continue;
            // The local form has its fields at the top level, the server form inside "data".
            const QJsonObject payload = isLocal ? doc : doc.value(QStringLiteral("data")).toObject();
            check(!payload.value(QStringLiteral("display_version")).toString().isEmpty(), "record without version");
            if (join && r->firmwares.size() > 1) {
                // Equal neighbours are allowed, so groups may repeat.
                for (int i = 1; i < r->firmwares.size(); ++i)
                    check(r->firmwares[i - 1].group <= r->firmwares[i].group, "joined groups out of order");
                // Three joined groups need at least two slashes; a version text that contains
                // slashes itself may add more.
                check(r->version.count(QLatin1Char('/')) >= r->firmwares.size() - 1, "joined version too short");
            }
            for (const VnDeviceVerRange& range : r->allowRanges + r->denyRanges) {
                QString lo = range.minVer, hi = range.maxVer;
                check(VnDeviceUpgrade::isVerRangeValid(lo, hi), "inverted range kept");
            }
            // The answer is not checked, as either is valid for arbitrary ranges and versions.
            service.isNeedUpgrade(r.get(), local);
        }
    }
    KessaDeviceClientSevice kessa(toDeviceType(1), true, nullptr);
    std::unique_ptr<Fic760xDeviceRemoteInfo> f(Fic760xDeviceClientSevice::parseFic760xRemoteInfo(doc));
    check(f->parts.size() <= Fic760xPartNames().size(), "more parts than names");
    kessa.applyRemoteVer(f.get());
    kessa.isNeedUpgrade(f.get(), local);
    return 0;
}
