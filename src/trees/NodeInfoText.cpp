/*
 * Joins ten "label:value" pairs with CR in a fixed order, with numbers in decimal; the creation
 * and modification labels are Chinese, and no CR ends the text.
 */
#include "trees/NodeInfoText.h"

namespace trees {

QString NodeInfoText(const NoteNodeData& r)
{
    return QStringLiteral("Cap:") + r.Cap + QStringLiteral("\rID:") + r.ID + QStringLiteral("\rXID:") + r.XID
        + QStringLiteral("\rSize:") + QString::number(r.Size) + QStringLiteral("\r创建:") + r.CreateTime
        + QStringLiteral("\r修改:") + r.ModifyTime + QStringLiteral("\rmm:") + r.mm + QStringLiteral("\rVer:")
        + QString::number(r.Ver) + QStringLiteral("\rLX:") + QString::number(r.LX) + QStringLiteral("\rImgIn:")
        + QString::number(r.ImgIn);
}

} // namespace trees
