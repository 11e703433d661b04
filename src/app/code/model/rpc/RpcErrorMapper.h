#pragma once

#include <QString>

// Server error code to translation key (context "VANTRELSTUDIO"). The table is built
// once, at the first call from any thread, and read-only afterwards.
class RpcErrorMapper {
public:
    // The key of a server code, or empty for a code not in the table.
    static QString keyForCode(int code);
    // The English text of a key of the table, or empty.
    static QString englishText(const QString& key);
    // The key's text in the installed translation; the English text where the
    // translation has none; the key itself when it is not in the table.
    static QString textForKey(const QString& key);
    static int rowCount();
};
