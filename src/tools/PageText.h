#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of a fetched page as the source viewer shows, searches and saves it.

// Bytes that are valid UTF-8 read as UTF-8, any others as Latin-1, so that saving with
// the same encoding gives the page's own bytes back.
struct PageText {
    QString Text;
    bool Utf8 = true;
};
PageText DecodePage(const QByteArray& bytes);

// The text's lines (split at CR LF, LF or CR), each ended by CR LF, in the page's
// encoding; characters Latin-1 cannot hold become "?".
QByteArray EncodeLines(const QString& text, bool utf8);

// Where needle next occurs in UTF-8 text at or after byte fromByte, as byte offsets
// (the editor counts its positions in UTF-8 bytes). Letter case is ignored unless
// matchCase; the text is searched as it is, so the match has the text's own length.
struct ByteRange {
    qsizetype Start = 0;
    qsizetype End = 0;
    bool operator==(const ByteRange&) const = default;
};
std::optional<ByteRange> FindNextInUtf8(
    const QByteArray& utf8, qsizetype fromByte, const QString& needle, bool matchCase);
