#pragma once
// The frame a sender writes to a window's socket, and the answer it reads back.
// Request: "QYW1", kind, data tag, data length (each a big-endian quint32), then the data bytes.
// Answer: the handler's result as a big-endian qint64.
#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace platform {

struct WindowMessage {
    enum Kind : quint32 { CopyData = 1, Close = 2 };

    static constexpr int kHeaderSize = 16;
    static constexpr int kAnswerSize = 8;
    static constexpr qsizetype kMaxData = 16 * 1024 * 1024; // larger messages are refused by both sides

    quint32 kind = CopyData;
    quint32 dataTag = 0;
    QByteArray data;

    QByteArray encode() const;

    enum class Parse { Incomplete, Complete, Invalid };
    // Takes one message from the front of buffer when it is whole; Invalid for a bad magic, an unknown
    // kind or an oversized length (the connection is then dropped).
    static Parse parse(QByteArray& buffer, WindowMessage& out);

    static QByteArray encodeAnswer(qint64 answer);
    static std::optional<qint64> parseAnswer(const QByteArray& bytes); // nullopt when not kAnswerSize bytes
};

} // namespace platform
