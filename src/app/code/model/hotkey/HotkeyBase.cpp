#include "HotkeyBase.h"

HotkeyBase::HotkeyBase(const QString& uid, Str::Key key, const QKeySequence& sequence, const QString& sequenceText,
                       QObject* parent)
    : QObject(parent), uid_(uid), sequence_(sequence), key_(key), seqString_(sequenceText)
{}

HotkeyBase::~HotkeyBase()
{
    if (shortcut_)
        delete shortcut_.data();
    delete hotkey_;
}
