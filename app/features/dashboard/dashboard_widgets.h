#pragma once

#include "core/json.h"
#include "core/widgets/rounded_panel.h"

#include <QFrame>
#include <QList>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace orvanta {

// The dashboard's accent (tab indicator, selected chip, money cards).
inline constexpr QRgb dashboardAccent = 0xFF0F6E56;

// A metric card: icon and title, a large value, one line of detail. Tappable
// (with a chevron) only when given an action.
class KpiCard final : public RoundedPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KpiCard)

public:
    struct Look
    {
        bool emphasise = false;
        bool highlight = false;
    };
    KpiCard(const QString& title, const QString& value, const QString& subtitle, const QString& icon, Look look,
            std::function<void()> onTap, QWidget* parent = nullptr);

    QString title() const;
    QString value() const;
    QString subtitle() const;
    bool isTappable() const { return bool(m_onTap); }
    // What a tap does (tests call it too).
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_value;
    QLabel* m_subtitle;
    std::function<void()> m_onTap;
};

// Cards in equal columns: 4 from 1200 px, 3 from 750, else 2; the last row's
// cards share its whole width.
class DesktopGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopGrid)

public:
    explicit DesktopGrid(QList<QWidget*> cards, QWidget* parent = nullptr);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QList<QWidget*> m_cards;
    QVBoxLayout* m_rows;
    int m_columns = 0;
};

// A heading of a report section.
QLabel* sectionTitle(const QString& text, QWidget* parent = nullptr);

// One counter tile of today's work: icon, count and title; tappable.
class WorkTile final : public RoundedPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkTile)

public:
    WorkTile(const QString& title, qint64 count, const QString& icon, std::function<void()> onTap,
             QWidget* parent = nullptr);
    QString title() const { return m_titleText; }
    qint64 count() const { return m_count; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_titleText;
    qint64 m_count;
    std::function<void()> m_onTap;
};

namespace dashboard {

// The warning about sales channels with a problem; hidden when there is none.
// (The channels area has a banner of one channel's own health by the same
// name, hence the namespace.)
class ChannelHealthBanner final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelHealthBanner)

public:
    // margins: the outer spacing the host gives it.
    ChannelHealthBanner(const Json& health, QMargins margins, QWidget* parent = nullptr);

    bool isShown() const { return m_shown; }
    bool isDown() const { return m_down; }
    QString titleText() const;
    QString bodyText() const;

    static QString channelTitle(const Json& channel);

private:
    bool m_shown = false;
    bool m_down = false;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
};

} // namespace dashboard

} // namespace orvanta
