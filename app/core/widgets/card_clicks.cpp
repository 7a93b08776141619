#include "core/widgets/card_clicks.h"

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>

namespace orvanta::ui {

namespace {

// Every label under the card passes the mouse on. A widget is polished before
// it is first shown, and its parent hears it: content built after the card's
// constructor, or added to a card on screen, is caught then.
class LabelsLetClicksThrough final : public QObject
{
public:
    explicit LabelsLetClicksThrough(QWidget* card)
        : QObject(card)
        , m_card(card)
    {
        setObjectName(name());
        card->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_card && (event->type() == QEvent::Polish || event->type() == QEvent::ChildPolished))
            apply();
        return false;
    }

    static QString name() { return QStringLiteral("labelsLetClicksThrough"); }

private:
    void apply()
    {
        for (QLabel* label : m_card->findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QWidget* m_card;
};

} // namespace

void takeClicksAnywhere(QWidget* card)
{
    if (!card->findChild<QObject*>(LabelsLetClicksThrough::name(), Qt::FindDirectChildrenOnly))
        new LabelsLetClicksThrough(card);
}

} // namespace orvanta::ui
