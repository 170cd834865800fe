// Program-made changes run the change handler once, also for the same value.

#include "platform/ControlChange.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

namespace strovane {
namespace {

// Setting the same value twice still runs the handler each time, in call order. The value is set
// without emitting valueChanged.
TEST(ControlChangeTest, SliderHandlerRunsOnceForEveryProgramMadeValue) {
    QSlider slider;
    slider.setRange(0, 100);
    QSignalSpy changed(&slider, &QSlider::valueChanged);
    std::vector<int> seen;
    const auto handler = [&] { seen.push_back(slider.value()); };
    setValueAndRun(slider, 37, handler);
    setValueAndRun(slider, 37, handler);
    setValueAndRun(slider, 0, handler);
    EXPECT_EQ(seen, (std::vector<int>{37, 37, 0}));
    EXPECT_EQ(changed.count(), 0) << "a handler connected to the signal must not run a second time";
}

// Setting the same text again still runs the handler, so the count reaches 2.
TEST(ControlChangeTest, TextAndListChanges) {
    QLineEdit field;
    int runs = 0;
    setTextAndRun(field, "/srv", [&] { ++runs; });
    setTextAndRun(field, "/srv", [&] { ++runs; });
    EXPECT_EQ(field.text(), "/srv");
    EXPECT_EQ(runs, 2);

    QComboBox list;
    list.addItems({"BMP", "JPEG", "j2k"});
    QString chosen;
    const auto copy = [&] { chosen = list.currentText(); };
    // A list entry is found by its whole text, ignoring case. "jpeg" selects "JPEG", and the
    // result reports whether an entry was found.
    EXPECT_TRUE(setListTextAndRun(list, "jpeg", copy));
    EXPECT_EQ(chosen, "JPEG");
    EXPECT_TRUE(setListTextAndRun(list, "J2K", copy));
    EXPECT_EQ(chosen, "j2k");
    chosen.clear();
    // "JPE" is only part of an entry, so the result is false, the current entry stays, and the
    // handler does not run.
    EXPECT_FALSE(setListTextAndRun(list, "JPE", copy));
    EXPECT_EQ(list.currentText(), "j2k");
    EXPECT_TRUE(chosen.isEmpty()) << "no entry, no handler";
}

} // namespace
} // namespace strovane
