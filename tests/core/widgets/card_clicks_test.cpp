#include "core/widgets/card_clicks.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace orvanta;

namespace {

// A card that counts the clicks that reach it, as the app's cards react.
class CountingCard final : public QFrame
{
public:
    int taps = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            ++taps;
    }
};

QLabel* richLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(text);
    return label;
}

// A click as the pointer makes it: the window finds what lies under the point.
void clickOn(QWidget* target)
{
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, target->rect().center()));
}

} // namespace

// Whatever text the card shows, and whenever it was put there, a click on it
// is the card's; a button inside keeps its own click.
TEST(CardClicksTest, AClickOnAnyTextOfTheCardIsTheCards)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* card = new CountingCard;
    column->addWidget(card);
    ui::takeClicksAnywhere(card);
    auto* layout = new QVBoxLayout(card);
    QLabel* rich = richLabel(QStringLiteral("کانال <b>تلگرام</b>"), card);
    layout->addWidget(rich);
    auto* selectable = new QLabel(QStringLiteral("@BotFather"), card);
    selectable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(selectable);
    // Built inside a box of its own, after the card was told.
    auto* box = new QWidget(card);
    auto* boxLayout = new QVBoxLayout(box);
    QLabel* nested = richLabel(QStringLiteral("پیش‌نیاز"), box);
    boxLayout->addWidget(nested);
    layout->addWidget(box);
    auto* button = new QPushButton(QStringLiteral("راهنما"), card);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    layout->addWidget(button);
    window.resize(320, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Added once the card is on screen.
    QLabel* later = richLabel(QStringLiteral("انتخاب‌شده"), card);
    layout->addWidget(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->isVisible() && later->height() > 0; }));

    const struct
    {
        const char* name;
        QLabel* label;
    } cases[] = {{"rich text", rich}, {"selectable", selectable}, {"in a box", nested}, {"added later", later}};
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickOn(c.label);
        EXPECT_EQ(card->taps, ++expected);
    }
    clickOn(button);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(card->taps, expected);
}
