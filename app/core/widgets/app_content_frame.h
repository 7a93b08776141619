#pragma once

#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace orvanta {

// Gives its one item at most a maximum width; when there is more room the
// item sits at the top, centred horizontally, and takes the full height.
class MaxWidthLayout final : public QLayout
{
public:
    explicit MaxWidthLayout(int maxWidth, QWidget* parent = nullptr);
    ~MaxWidthLayout() override;
    Q_DISABLE_COPY_MOVE(MaxWidthLayout)

    int maxWidth() const { return m_maxWidth; }
    void setMaxWidth(int maxWidth);

    void addItem(QLayoutItem* item) override;
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QLayoutItem* m_item = nullptr;
    int m_maxWidth;
};

// A width-limited frame for page content: pages pass 1280, forms 440 to 840.
// Its natural width (inside a horizontally unbounded area) is the maximum width.
class AppContentFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppContentFrame)

public:
    explicit AppContentFrame(QWidget* child, int maxWidth = 1280, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    int maxWidth() const { return m_layout->maxWidth(); }
    void setMaxWidth(int maxWidth) { m_layout->setMaxWidth(maxWidth); }

private:
    MaxWidthLayout* m_layout;
    QPointer<QWidget> m_child;
};

} // namespace orvanta
