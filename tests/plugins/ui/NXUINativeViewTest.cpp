/*
 * Checks the window's registry of native views: creation by type name, lookup by two kinds of id,
 * and the way from showing a view to closing it. The registry refuses a request by answering null.
 * Placing and hiding go through static functions that take the view itself.
 */
#include <gtest/gtest.h>

#include "host/NXNativeView.h"
#include "tests/plugins/ui/NXUIFixture.h"

namespace {

class NXUINativeViewTest : public NXUIFixture {
 protected:
  MVRNativeViewRegistry& registry() { return window()->nativeViews(); }
};

TEST_F(NXUINativeViewTest, ViewsAreMadeByTypeAndFoundByEitherId) {
  auto view =
      registry().createView("view", "n1", "js1", {{"top", 10}, {"height", 50}}, app().context());
  ASSERT_NE(view, nullptr);
  auto native = std::dynamic_pointer_cast<NXNativeView>(view);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->context(), app().context());
  EXPECT_EQ(registry().viewByID("n1"), view);
  EXPECT_EQ(registry().viewByJSID("js1"), view);
  // An empty script id is no key, so a lookup with it finds nothing.
  EXPECT_EQ(registry().viewByJSID(""), nullptr);
  EXPECT_EQ(registry().createView("view", "n1", "js2", nullptr, app().context()), nullptr)
      << "an id in use";
  EXPECT_EQ(registry().createView("nothing", "n2", "", nullptr, app().context()), nullptr);
  // Registering a class of the wrong kind raises no error here; the refusal comes when a view of
  // that type is created.
  registry().registerViewType("bad", "NXUI");
  EXPECT_EQ(registry().createView("bad", "n3", "", nullptr, app().context()), nullptr)
      << "a class that is no native view";
  EXPECT_EQ(registry().createView("view", "", "", nullptr, app().context()), nullptr);
}

TEST_F(NXUINativeViewTest, ViewsShowHideLayOutAndClose) {
  auto view = registry().createView("view", "n1", "", {{"top", "50%"}}, app().context());
  MVRNativeViewRegistry::show(view, app().frame("main"));
  EXPECT_EQ(view->superview(), app().frame("main"));
  EXPECT_DOUBLE_EQ(view->frame().origin.y, app().frame("main")->bounds().size.height / 2);
  MVRNativeViewRegistry::hide(view);
  EXPECT_TRUE(view->isHidden());
  view->setStyles({{"top", 0}});
  MVRNativeViewRegistry::layout(view);
  EXPECT_DOUBLE_EQ(view->frame().origin.y, 0);
  // Closing does two things: the view leaves its superview and its id no longer finds it.
  registry().close(view);
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_EQ(registry().viewByID("n1"), nullptr);
}

}  // namespace
