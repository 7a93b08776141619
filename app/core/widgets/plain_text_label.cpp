#include "core/widgets/plain_text_label.h"

#include <QLabel>

#include <array>

namespace orvanta {

namespace {

// A wrapped label that remembers the heights it gave. Qt's label shapes its
// whole text again for every height a layout asks of it, and layouts ask
// again after each change anywhere in the window: a card of a few labels
// was shaped dozens of times before its first frame.
class WrappedLabel final : public QLabel
{
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        if (!sameInputs())
            forget();
        for (const Kept& kept : m_kept) {
            if (kept.width == width && kept.height != unknown)
                return kept.height;
        }
        const int height = QLabel::heightForWidth(width);
        m_kept[m_next] = {width, height};
        m_next = (m_next + 1) % m_kept.size();
        return height;
    }

private:
    static constexpr int unknown = -2;
    struct Kept
    {
        int width = 0;
        int height = unknown;
    };

    // What the height depends on besides the width.
    bool sameInputs() const
    {
        const QFont current = font();
        const QMargins margins = contentsMargins();
        const bool same = m_text == text() && m_font == current && m_margins == margins && m_margin == margin()
            && m_indent == indent() && m_alignment == alignment() && m_wrap == wordWrap() && m_frame == frameWidth();
        if (!same) {
            m_text = text();
            m_font = current;
            m_margins = margins;
            m_margin = margin();
            m_indent = indent();
            m_alignment = alignment();
            m_wrap = wordWrap();
            m_frame = frameWidth();
        }
        return same;
    }

    void forget() const
    {
        m_kept.fill(Kept{});
        m_next = 0;
    }

    mutable std::array<Kept, 4> m_kept{};
    mutable size_t m_next = 0;
    mutable QString m_text;
    mutable QFont m_font;
    mutable QMargins m_margins;
    mutable int m_margin = -1;
    mutable int m_indent = -2;
    mutable Qt::Alignment m_alignment;
    mutable bool m_wrap = false;
    mutable int m_frame = -1;
};

} // namespace

QLabel* plainTextLabel(const QString& text, const char* textStyle, QWidget* parent)
{
    auto* label = new WrappedLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    if (textStyle)
        label->setProperty("textStyle", QString::fromLatin1(textStyle));
    return label;
}

} // namespace orvanta
