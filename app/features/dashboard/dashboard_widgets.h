#pragma once

#include "core/json.h"
#include "core/widgets/rounded_panel.h"
#include "features/dashboard/painted_items.h"

#include <QFrame>
#include <QList>

#include <array>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPainter;
class QVBoxLayout;

namespace orvanta {
struct AppThemeData;
} // namespace orvanta

namespace orvanta::dashboard {

class TextItem;

// The dashboard's accent (tab indicator, selected chip, money cards).
inline constexpr QRgb dashboardAccent = 0xFF0F6E56;

// The heights of a card for the widths a layout asks in turn (preferred,
// narrowest, the real one).
class KeptHeights
{
public:
    template <typename Measure>
    int get(int width, const Measure& measure) const
    {
        for (const Kept& kept : m_kept) {
            if (kept.width == width)
                return kept.height;
        }
        const int height = measure(width);
        m_kept[m_next] = {width, height};
        m_next = (m_next + 1) % m_kept.size();
        return height;
    }
    void clear()
    {
        m_kept.fill(Kept{});
        m_next = 0;
    }

private:
    struct Kept
    {
        int width = -1;
        int height = 0;
    };
    mutable std::array<Kept, 4> m_kept{};
    mutable size_t m_next = 0;
};

// The one-line widths and wrapped heights of a card's texts: each text is
// shaped at most once, and not at all when it plainly fits.
class TextMeasures
{
public:
    // A text's height when wrapped in a width: one line whenever its
    // one-line width fits.
    int height(const QFont& font, const QString& text, int width) const;
    int width(const QFont& font, const QString& text) const;
    void clear() { m_lines.clear(); }

private:
    struct Line
    {
        QString text;
        QFont font;
        int width = -1; // not measured yet
        int height = 0;
        int longest = 0; // no glyph of the font is wider
        // The widths it was last wrapped in (a layout asks a few in turn).
        KeptHeights wrapped;
    };
    Line& line(const QFont& font, const QString& text) const;
    // A card has a few texts: a short list beats hashing a font's key.
    mutable std::vector<Line> m_lines;
};

// A card that paints its texts instead of holding labels: a dashboard shows
// a few dozen cards, and their labels (polished, shaped and measured again
// at every layout) were most of its cost. It keeps its height per width and
// does what it was given on a tap.
class PaintedCard : public RoundedPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedCard)

public:
    PaintedCard(std::function<void()> onTap, QWidget* parent);

    bool isTappable() const { return bool(m_onTap); }
    // What a tap does (tests call it too).
    void tap();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual int measureHeight(int width) const = 0;
    virtual int narrowestWidth() const = 0;
    // A text's height when wrapped in a width: one line whenever its
    // one-line width fits, which is measured once.
    int textHeight(const QFont& font, const QString& text, int width) const;
    // A text's width on one line, measured once.
    int textWidth(const QFont& font, const QString& text) const;
    const AppThemeData& theme() const;
    static QFont bold(QFont font);
    // Antialiased, in the card's direction.
    void preparePainter(QPainter& painter) const;
    // A text wrapped in its box from the start edge.
    void drawText(QPainter& painter, const QRect& box, const QFont& font, const QColor& color, const QString& text,
                  Qt::Alignment vertical = Qt::AlignTop) const;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    KeptHeights m_heights;
    TextMeasures m_texts;
    mutable int m_oneLineHeight = -1;
};

// A card drawn by the widget whose layout holds it, placed and measured as
// a painted card widget would be: the rows of a report card, the figures of
// a strip, the tiles of advice. Its direction is its host's.
class CardItem : public PaintedItem
{
public:
    explicit CardItem(const QWidget* host, const RoundedPanel::Look& look = {});

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override { m_rect = rect; }
    QRect geometry() const override { return m_rect; }
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void forget() override;
    void paint(QPainter& painter) const override;

protected:
    virtual int measureHeight(int width) const = 0;
    virtual int narrowestWidth() const = 0;
    // Draws the parts in a card of a width, at the origin.
    virtual void paintParts(QPainter& painter, int width) const = 0;
    const AppThemeData& theme() const;
    Qt::LayoutDirection direction() const;
    static QFont bold(QFont font)
    {
        font.setBold(true);
        return font;
    }
    int textHeight(const QFont& font, const QString& text, int width) const { return m_texts.height(font, text, width); }
    int textWidth(const QFont& font, const QString& text) const { return m_texts.width(font, text); }
    // A text wrapped in its box from the start edge.
    void drawText(QPainter& painter, const QRect& box, const QFont& font, const QColor& color, const QString& text,
                  Qt::Alignment vertical = Qt::AlignTop) const;

private:
    const QWidget* m_host;
    RoundedPanel::Look m_look;
    QRect m_rect;
    KeptHeights m_heights;
    TextMeasures m_texts;
    mutable int m_oneLineHeight = -1;
};

// A metric card: icon and title, a large value, one line of detail. Tappable
// (with a chevron) only when given an action.
class KpiCard final : public PaintedCard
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

    QString title() const { return m_title; }
    QString value() const { return m_value; }
    QString subtitle() const { return m_subtitle; }

    // Where each part is drawn in a card of a width.
    struct Parts
    {
        QRect icon, title, chevron, value, subtitle;
        int height = 0;
    };
    Parts partsAt(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    int measureHeight(int width) const override { return partsAt(width).height; }
    int narrowestWidth() const override;

private:
    QString m_title;
    QString m_value;
    QString m_subtitle;
    QString m_icon;
    Look m_look;
};

// A line of a report card: a name and its figure, an optional caption under
// them and a bar filled from the start edge by a fraction.
class BarRow final : public CardItem
{
public:
    BarRow(const QString& label, const QString& value, double fraction, const QString& caption, const QWidget* host);
    // Read aloud for the card that holds it.
    QString accessibleText() const;

    struct Parts
    {
        QRect label, value, caption, track, fill;
        int height = 0;
    };
    Parts partsAt(int width) const;

protected:
    void paintParts(QPainter& painter, int width) const override;
    int measureHeight(int width) const override { return partsAt(width).height; }
    int narrowestWidth() const override { return 120; }

private:
    QString m_label;
    QString m_value;
    QString m_caption;
    double m_fraction;
};

// A small outlined figure: a muted caption over a bold value.
class MetricChip final : public CardItem
{
public:
    MetricChip(const QString& caption, const QString& value, const QWidget* host);
    QString value() const { return m_value; }

    struct Parts
    {
        QRect caption, value;
        int height = 0;
    };
    Parts partsAt(int width) const;

protected:
    void paintParts(QPainter& painter, int width) const override;
    int measureHeight(int width) const override { return partsAt(width).height; }
    int narrowestWidth() const override { return 80; }

private:
    QString m_caption;
    QString m_value;
};

// A tinted tile of advice: an icon, a bold title and a wrapped message, all
// in the tile's text colour.
class InsightTile final : public CardItem
{
public:
    InsightTile(const QString& title, const QString& message, const QString& icon, const QColor& fill,
                const QColor& text, const QWidget* host);

    struct Parts
    {
        QRect icon, title, message;
        int height = 0;
    };
    Parts partsAt(int width) const;

protected:
    void paintParts(QPainter& painter, int width) const override;
    int measureHeight(int width) const override { return partsAt(width).height; }
    int narrowestWidth() const override { return 120; }

private:
    QString m_title;
    QString m_message;
    QString m_icon;
    QColor m_text;
};

// Cards in equal columns: 4 from 1200 px, 3 from 750, else 2; the last row's
// cards share its whole width.
class DesktopGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopGrid)

public:
    explicit DesktopGrid(QWidget* parent = nullptr);
    // Cards made in the grid: one moved in from elsewhere is styled again.
    void setCards(QList<QWidget*> cards);
    int columns() const { return m_columns; }
    QSize sizeHint() const override { return layoutHint(this); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QList<QWidget*> m_cards;
    QVBoxLayout* m_rows;
    int m_columns = 0;
};

// A heading of a report section, drawn by the widget whose layout holds it.
TextItem* sectionTitle(const QString& text, const QWidget* host);

// One counter tile of today's work: icon, count and title; tappable.
class WorkTile final : public PaintedCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkTile)

public:
    WorkTile(const QString& title, qint64 count, const QString& icon, std::function<void()> onTap,
             QWidget* parent = nullptr);
    QString title() const { return m_titleText; }
    qint64 count() const { return m_count; }

    // Where each part is drawn in a tile of a width.
    struct Parts
    {
        QRect icon, count, title;
        int height = 0;
    };
    Parts partsAt(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    int measureHeight(int width) const override { return partsAt(width).height; }
    int narrowestWidth() const override;

private:
    QString m_titleText;
    QString m_countText;
    QString m_icon;
    qint64 m_count;
};

// The warning about sales channels with a problem; hidden when there is none.
// (The channels area has a banner of one channel's own health by the same
// name, hence the namespace.)
// Its card, bar, icon and texts are drawn by the banner within its margins.
class ChannelHealthBanner final : public ItemPanel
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins m_margins;
    bool m_shown = false;
    bool m_down = false;
    // Drawn by the banner, owned by its row.
    TextItem* m_title = nullptr;
    TextItem* m_body = nullptr;
};

} // namespace orvanta::dashboard
