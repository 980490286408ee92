#include "trees/NodePayload.h"

#include "platform/core/Text.h"
#include "trees/TreeStream.h"

#include <QtEndian>

namespace trees {

namespace {

void putItem(QByteArray& out, const QByteArray& bytes)
{
    char n[4];
    qToLittleEndian(std::uint32_t(bytes.size()), n);
    out.append(n, 4);
    out.append(bytes);
}

void putText(QByteArray& out, const QString& text) { putItem(out, platform::toAnsi(text)); }
void putInt(QByteArray& out, std::int32_t v) { putItem(out, QByteArray::number(v)); }

class ItemReader {
public:
    explicit ItemReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    QByteArrayView item()
    {
        if (m_bytes.size() - m_pos < 4)
            throw TreeStreamError(QString::fromLatin1(TreeStreamText::BadRecord));
        const auto n = qFromLittleEndian<std::int32_t>(m_bytes.data() + m_pos);
        m_pos += 4;
        if (n < 0 || n > m_bytes.size() - m_pos)
            throw TreeStreamError(QString::fromLatin1(TreeStreamText::BadRecord));
        const QByteArrayView v = m_bytes.sliced(m_pos, n);
        m_pos += n;
        return v;
    }
    QString text() { return platform::fromAnsi(item().toByteArray()); }
    std::int32_t integer()
    {
        const QString t = text();
        try {
            return platform::strToInt(t);
        } catch (const platform::ConvertError& e) {
            throw TreeStreamError(QString::fromUtf8(e.what()));
        }
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray encodeNodePayload(const NoteNodeData& r)
{
    QByteArray out;
    putText(out, r.ID);
    putText(out, r.Cap);
    putInt(out, r.LX);
    putText(out, r.XID);
    putInt(out, r.Ver);
    putInt(out, r.ImgIn);
    putText(out, r.mm);
    putInt(out, r.Size);
    putText(out, r.ModifyTime);
    putText(out, r.CreateTime);
    return out;
}

void decodeNodePayload(QByteArrayView payload, NoteNodeData& r)
{
    ItemReader in(payload);
    r.ID = in.text();
    r.Cap = in.text();
    r.LX = in.integer();
    r.XID = in.text();
    r.Ver = in.integer();
    r.ImgIn = in.integer();
    r.mm = in.text();
    r.Size = in.integer();
    r.ModifyTime = in.text();
    r.CreateTime = in.text();
}

} // namespace trees
