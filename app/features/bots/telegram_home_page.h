#pragma once

#include "features/bots/bot_page.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvanta {
class WidthClassWatcher;
}

namespace orvanta::bots {

namespace home {
class SlideCard;
}

// The home section of a bot: the slides (product cards and banners) a
// customer sees on entering the bot, the heading and short text above them,
// their layout, and whether they follow /start and come before the
// categories. The backend's own stored version is loaded again after a save.
class TelegramHomePage final : public BotPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramHomePage)

public:
    TelegramHomePage(SessionState& session, bool bale);
    ~TelegramHomePage() override;

    const Json& slides() const { return m_slides; }
    int maxItems() const { return m_maxItems; }
    QList<home::SlideCard*> slideCards() const;
    QLabel* previewLines() const { return m_preview; }
    QComboBox* layoutBox() const { return m_layout; }
    QPushButton* addProductButton() const { return m_addProduct; }
    QPushButton* addBannerButton() const { return m_addBanner; }
    QWidget* dependentSwitches() const { return m_dependent; }

    void addBanner();
    void addProduct();
    void revealLastSlide();
    void moveSlide(int index, int step);
    void removeSlide(int index);

    static Json valuesOf(const Json& section);
    static Json bodyOf(const Json& values);
    // "max_items" cut toward zero; 8 when it is missing.
    static int maxItemsOf(const Json& section);

protected:
    OwnedTask<> load(LoadMode mode) override;
    EditSession::Save saveRequest() override;

private:
    struct Loaded
    {
        Json values;
        int maxItems = 8;
    };

    QWidget* buildContent();
    QWidget* buildSettings();
    void arrange();
    void rebuildCards();
    void changeSlides(Json slides);
    void editSlide(int index, const QString& field, const QString& text);
    void refreshPreview();
    bool refuseWhenFull();
    OwnedTask<> runAddProduct();

    Json m_slides = Json::array();
    int m_maxItems = 8;
    QWidget* m_dependent = nullptr;
    QComboBox* m_layout = nullptr;
    QWidget* m_settings = nullptr;
    QWidget* m_previewCard = nullptr;
    QLabel* m_preview = nullptr;
    QWidget* m_slidesBox = nullptr;
    QVBoxLayout* m_slidesLayout = nullptr;
    QWidget* m_addButtons = nullptr;
    QPushButton* m_addProduct = nullptr;
    QPushButton* m_addBanner = nullptr;
    QWidget* m_wideSave = nullptr;
    QWidget* m_bottomBar = nullptr;
    QGridLayout* m_grid = nullptr;
    WidthClassWatcher* m_watcher = nullptr;
};

} // namespace orvanta::bots
