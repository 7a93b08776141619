#pragma once

#include "features/bots/bot_page.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace orvanta::bots {

namespace menu {
class MenuItemCard;
class MenuPreview;
} // namespace menu

// The bot's fixed reply menu: system and custom buttons, their order, texts,
// styles and actions, with three layout settings of the keyboard section and
// a live preview of the rows. A save writes the keyboard first and the menu
// only after it; for Bale both become the Bale bot's own.
class TelegramMenuPage final : public BotPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramMenuPage)

public:
    TelegramMenuPage(SessionState& session, bool bale);
    ~TelegramMenuPage() override;

    const Json& items() const { return m_items; }
    QList<menu::MenuItemCard*> itemCards() const;
    menu::MenuPreview* preview() const { return m_preview; }
    QCheckBox* persistentSwitch() const { return m_persistent; }
    QCheckBox* firstAloneSwitch() const { return m_firstAlone; }
    QCheckBox* syncLabelsSwitch() const { return m_syncLabels; }
    QSlider* perRowSlider() const { return m_perRow; }
    QPushButton* addCustomButton() const { return m_addCustom; }

    void addCustom();
    void moveItem(int index, int step);
    void removeItem(int index);

    // The two sections read into the form's values; the two bodies a save sends.
    static Json valuesOf(const Json& menuItems, const Json& keyboard);
    static Json keyboardBody(const Json& values);
    static Json menuBody(const Json& values);

protected:
    OwnedTask<> load(LoadMode mode) override;
    EditSession::Save saveRequest() override;

private:
    QWidget* buildContent();
    void rebuildCards();
    void changeItems(Json items);
    void editItem(int index, const QString& field, const Json& value);
    void refreshPreview();
    OwnedTask<Json> saveBoth(Json values, SaveSteps& steps);

    Json m_items = Json::array();
    QCheckBox* m_persistent = nullptr;
    QCheckBox* m_firstAlone = nullptr;
    QCheckBox* m_syncLabels = nullptr;
    QSlider* m_perRow = nullptr;
    QLabel* m_perRowLabel = nullptr;
    menu::MenuPreview* m_preview = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    QPushButton* m_addCustom = nullptr;
};

} // namespace orvanta::bots
