#pragma once

#include <QLayout>
#include <QList>

namespace orvanta {

// Lays items out in rows that wrap when the width runs out, aligned to the
// start or the end of each row (mirrored for right-to-left).
class FlowLayout final : public QLayout
{
public:
    enum class RowAlignment { Start, End };

    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
    ~FlowLayout() override;
    Q_DISABLE_COPY_MOVE(FlowLayout)

    void setRowAlignment(RowAlignment alignment);
    RowAlignment rowAlignment() const { return m_rowAlignment; }
    int horizontalSpacing() const { return m_hSpacing; }
    int verticalSpacing() const { return m_vSpacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
    RowAlignment m_rowAlignment = RowAlignment::Start;
};

} // namespace orvanta
