#pragma once

#include <QFrame>

#include <optional>

class QHBoxLayout;
class QLayout;
class QLabel;

namespace orvanta::orders {

// A tappable list row of the order form and its pickers: an optional leading
// widget, a title over a muted subtitle (both plain text) and an optional
// trailing widget. Clicks and Enter or Space emit clicked() while enabled.
class OrderFormTile final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderFormTile)

public:
    explicit OrderFormTile(const QString& title, const QString& subtitle = {}, QWidget* leading = nullptr,
                           QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Replaces (and deletes) the trailing widget.
    void setTrailing(QWidget* trailing);

    // A 44 x 44 image of a product or line, a tinted box with the icon when
    // there is none or while it loads or fails.
    static QWidget* thumbnail(const std::optional<QString>& url, const QString& iconName, QWidget* parent = nullptr);

    // Empties a layout of rows. The widgets go later: one of them may be
    // the sender of the signal being handled.
    static void clearLayout(QLayout* layout);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QWidget* trailing() const { return m_trailing; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QHBoxLayout* m_layout;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_trailing = nullptr;
};

} // namespace orvanta::orders
