// The dialog's entry to the job: the progress bar it drives, the message box it shows when
// the job fails, and the stored output path it completes.
#include "AppTitle.h"
#include "BarConversion.h"
#include "FailureCases.h"
#include "HeadlessBackend.h"
#include "MessageBox.h"
#include "TestFiles.h"

#include "pardovex/Messages.h"

#include <gtest/gtest.h>

using pardovex::ConvertStatus;
using pardovex::StatusMessage;

namespace {

TEST(ProgressBar, StepsOncePerRowAndRestsAtZero)
{
    TempFolder folder;
    TestImage image;
    image.width = 5;
    image.height = 4;
    const std::string input = folder / "banda.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));

    RecordingProgressView view;
    CProgressCtrl progress;
    progress.AttachView(&view);
    CString output = (folder / "out.tif").c_str();
    ASSERT_EQ(ConvertThroughBar(input.c_str(), output, progress), ConvertStatus::Ok);

    using M = RecordingProgressView::Message;
    std::vector<M> expected = {{PBM_SETSTEP, 1, 0}, {PBM_SETRANGE, 0, MAKELPARAM(0, 4)}};
    for (int row = 0; row < 4; ++row)
        expected.push_back({PBM_STEPIT, 0, 0});
    expected.push_back({PBM_SETPOS, 0, 0});
    EXPECT_EQ(view.Messages(), expected);
    EXPECT_EQ(view.Highest(), 4);
    EXPECT_EQ(view.Position(), 0);
}

// The 16-bit range message cannot hold more than 65,535 rows: taller images get the
// 32-bit range, so that the bar still spans the whole image.
TEST(ProgressBar, CoversImagesTallerThan65535Rows)
{
    TempFolder folder;
    TestImage image;
    image.width = 1;
    image.height = 70000;
    image.samples.assign(70000, 5000);
    const std::string input = folder / "banda.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));

    RecordingProgressView view;
    CProgressCtrl progress;
    progress.AttachView(&view);
    CString output = (folder / "out.tif").c_str();
    ASSERT_EQ(ConvertThroughBar(input.c_str(), output, progress), ConvertStatus::Ok);
    ASSERT_GE(view.Messages().size(), 2u);
    EXPECT_EQ(view.Messages()[1], (RecordingProgressView::Message{PBM_SETRANGE32, 0, 70000}));
    EXPECT_EQ(view.Highest(), 70000);
    EXPECT_EQ(view.Position(), 0);
    EXPECT_EQ(ReadTiff(output.Str()).height, 70000u);
}

TEST(ConvertFile, ShowsNothingAndCompletesTheStoredOutputPathOnceOnly)
{
    TempFolder folder;
    const std::string input = folder / "banda.tif";
    ASSERT_TRUE(WriteTestTiff(input, TestImage{}));
    HeadlessBackend backend;
    ScopedBackend installed(backend);
    CString output = (folder / "saida").c_str();
    CProgressCtrl progress;
    ConvertFile(input.c_str(), output, progress);
    EXPECT_EQ(output.Str(), folder / "saida.tif");
    ConvertFile(input.c_str(), output, progress);
    EXPECT_EQ(output.Str(), folder / "saida.tif");
    EXPECT_TRUE(backend.MessageBoxes().empty());
    EXPECT_TRUE(ReadTiff(output.Str()).opened);
}

class Failures : public testing::TestWithParam<FailureCase> {};

// Every way the job can fail, as the dialog meets it: the bar back at rest, the job's status
// in one message box, and the folder left as the job leaves it.
TEST_P(Failures, ShowTheStatusInOneMessageBox)
{
    if (GetParam().fixture && !MissingFixture(GetParam().fixture).empty())
        GTEST_SKIP() << MissingFixture(GetParam().fixture);
    TempFolder folder;
    Paths paths = GetParam().setup(folder);
    const std::vector<std::string> filesBefore = ListFolder(folder.Path());

    HeadlessBackend backend;
    ScopedBackend installed(backend);
    RecordingProgressView view;
    CProgressCtrl progress;
    progress.AttachView(&view);
    CString output = paths.output.c_str();
    ConvertStatus status = ConvertThroughBar(paths.input, output, progress);
    EXPECT_NE(status, ConvertStatus::Ok);
    EXPECT_EQ(view.Position(), 0);

    CString again = paths.output.c_str();
    ConvertFile(paths.input.c_str(), again, progress);
    std::vector<MessageBoxRecord> boxes = backend.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.Str(), StatusMessage(status));
    EXPECT_EQ(boxes[0].caption, AfxGetAppTitle());
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(ListFolder(folder.Path()), filesBefore) << "a file was left or removed";
}

INSTANTIATE_TEST_SUITE_P(Inputs, Failures, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
