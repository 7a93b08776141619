#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

// Small building blocks shared by the order screens.
namespace orvanta::orders_ui {

// Holds one child at a fixed aspect ratio (width / height) of its width.
class AspectBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AspectBox)

public:
    AspectBox(QWidget* child, double ratio, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    void setOnClick(std::function<void()> onClick);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_child;
    double m_ratio;
    std::function<void()> m_onClick;
};

// Paints an image cropped to fill its rectangle, with rounded corners.
class CoverImageView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CoverImageView)

public:
    explicit CoverImageView(QImage image = {}, int radius = 8, QWidget* parent = nullptr);
    void setImage(QImage image);
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    int m_radius;
};

// A pill-shaped label in the given colours.
QLabel* pill(const QString& text, const QColor& background, const QColor& foreground, QWidget* parent = nullptr);

// The status of an order as a coloured pill.
QLabel* statusBadge(const QString& statusCode, QWidget* parent = nullptr);

// A label for backend or customer text: plain text, word-wrapped.
QLabel* plainLabel(const QString& text, const char* textStyle = nullptr, QWidget* parent = nullptr);
// A field's caption above its value or input.
QLabel* fieldLabel(const QString& text, QWidget* parent = nullptr);
// Secondary text, dimmed.
QLabel* mutedLabel(const QString& text, const char* textStyle, QWidget* parent = nullptr);

QPushButton* button(const QString& text, const char* variant, const QString& icon = {}, QWidget* parent = nullptr);
QToolButton* iconButton(const QString& icon, const QString& tooltip, QWidget* parent = nullptr);

// A titled card of the detail page: title with an optional header button,
// then the content.
class SectionCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionCard)

public:
    explicit SectionCard(const QString& title, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QPushButton* headerButton() const { return m_headerButton; }
    QPushButton* setHeaderButton(const QString& text, std::function<void()> onPressed);
    QVBoxLayout* content() const { return m_content; }

private:
    QLabel* m_title;
    QPushButton* m_headerButton = nullptr;
    QVBoxLayout* m_content;
};

// One "label: value" row of a card, with optional call and copy buttons.
struct KvRowOptions
{
    std::function<void()> onCopy;
    std::function<void()> onCall;
    bool leftToRight = false;
};

QWidget* kvRow(const QString& label, const QString& value, KvRowOptions options = {}, QWidget* parent = nullptr);

QFrame* divider(QWidget* parent = nullptr);

// Applies the style sheet again after a dynamic property changed.
void repolish(QWidget* widget);

} // namespace orvanta::orders_ui
