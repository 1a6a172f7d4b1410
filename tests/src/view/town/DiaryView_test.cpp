#include "src/view/town/DiaryView.h"

#include <gtest/gtest.h>

#include <string>

#include "src/model/player/DiaryTemplate.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "support/panelfixture.h"

namespace
{

class DiaryViewTest : public testing_support::PanelFixture
{
protected:
    DiaryView* openDiary()
    {
        auto* diary = openPanel<DiaryView>("ccb/ui/window-7-1");
        if (diary)
            seconds(0.5f);
        return diary;
    }
    DiaryCell* row(DiaryView* diary, int index) const
    {
        return dynamic_cast<DiaryCell*>(diary->getList()->getItemByIndex(index));
    }
};

// Every page of the table is listed in id order; only owned pages show their title and react;
// reading a new page clears its mark once.
TEST_F(DiaryViewTest, OwnedPagesOpenAndLoseTheirNewMark)
{
    player->addDiary(2, true);
    player->addDiary(4, false);
    DiaryView* diary = openDiary();
    ASSERT_NE(diary, nullptr);
    ASSERT_EQ(diary->getPageIDs(), (std::vector<unsigned> { 1, 2, 3, 4, 5 }));
    ASSERT_NE(row(diary, 0), nullptr);
    ASSERT_NE(row(diary, 3), nullptr);
    EXPECT_FALSE(row(diary, 0)->getOwn());
    EXPECT_EQ(dynamic_cast<engine::Label*>(member("title", row(diary, 0)))->getString(), text("story_910004"));
    // A page not found yet is no recipe.
    EXPECT_EQ(dynamic_cast<engine::Label*>(member("title", row(diary, 0)))->getString().find("recipe"), std::string::npos);
    EXPECT_FALSE(row(diary, 0)->getNewNode()->isVisible());
    EXPECT_TRUE(row(diary, 1)->getOwn());
    EXPECT_EQ(dynamic_cast<engine::Label*>(member("title", row(diary, 1)))->getString(), "The Armory");
    EXPECT_TRUE(row(diary, 1)->getNewNode()->isVisible());
    EXPECT_FALSE(row(diary, 3)->getNewNode()->isVisible());

    ASSERT_TRUE(tapNode(row(diary, 0)));
    EXPECT_EQ(onPanelLayer<DiaryContent>(), nullptr);

    ASSERT_TRUE(tapNode(row(diary, 1)));
    DiaryContent* page = onPanelLayer<DiaryContent>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(member("page_title", page))->getString(), "The Armory");
    bool isNew = true;
    EXPECT_TRUE(player->isOwnDiary(2, &isNew));
    EXPECT_FALSE(isNew);
    EXPECT_FALSE(row(diary, 1)->getNewNode()->isVisible());

    // The page's back key goes first to nothing but the list (the page answers no key).
    page->close();
    seconds(0.5f);
    ASSERT_TRUE(tapNode(row(diary, 1)));
    EXPECT_TRUE(player->isOwnDiary(2, &isNew));
    EXPECT_FALSE(isNew);
    diary->retain();
    backKey();
    seconds(0.5f);
    EXPECT_EQ(diary->getParent(), nullptr);
    diary->release();
}

// A short text does not scroll vertically; a long one does and starts at its top.
TEST_F(DiaryViewTest, OnlyALongPageScrolls)
{
    auto* page = openPanel<DiaryContent>("ccb/ui/window-7-2");
    ASSERT_NE(page, nullptr);
    page->updateWithID(1);
    frames(1);
    DragScrollLayer* scroller = page->getScroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->getLimitForceY());
    EXPECT_FLOAT_EQ(scroller->getContainer()->getContentSize().height, scroller->getContentSize().height);
    EXPECT_FLOAT_EQ(scroller->getOffset().y, 0);

    // A page of the table whose text is far longer than the paper.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "A long line of the diary that wraps around the page.\\n";
    engine::Dictionary* data = payload({ { "ID", "99" }, { "Title", "Long" }, { "Content", longText } });
    auto* tmpl = new DiaryTemplate();
    ASSERT_TRUE(tmpl->initWithDataLine(data));
    EntityMgr::singleton()->addTemplate("DiaryTemplate", tmpl);
    tmpl->release();
    page->updateWithID(99);
    frames(1);
    const float area = member("content", page)->getContentSize().height;
    ASSERT_GT(page->getContentLabel()->getRealSize().height, area);
    EXPECT_FALSE(scroller->getLimitForceY());
    const float container = scroller->getContainer()->getContentSize().height;
    EXPECT_FLOAT_EQ(container, page->getContentLabel()->getRealSize().height);
    // The top of the text shows first.
    EXPECT_FLOAT_EQ(scroller->getOffset().y, scroller->getContentSize().height - container);
}

} // namespace
