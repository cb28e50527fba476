// The window's background work: asynchronous commands and attachment copies run on the dispatcher's own
// pool, never on the calling (main) thread, and the program's shutdown lets that work finish first.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/file_picker.h"
#include "app/ipc/worker_pool.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

struct CommandAnswer {
  Reply reply;
  std::thread::id thread;
};

std::future<CommandAnswer> start(App& app, const std::string& command, const Json& args) {
  auto done = std::make_shared<std::promise<CommandAnswer>>();
  dispatch_with_callback(command, args, app.shared(), [done](Reply r) {
    done->set_value({std::move(r), std::this_thread::get_id()});
  });
  return done->get_future();
}

TEST(BackgroundCommands, AttachmentCopiesRunOffTheCallingThread) {
  App app;
  TempDir outside;
  fs::path source = outside.path() / "drawing.pdf";
  write_text(source, std::string(4 << 20, 'x'));
  const Json where = {{"entityType", "customer"}, {"entityId", "c1"}};

  remember_picked_paths({source.string()});
  auto upload = start(app, "upload_attachment",
                      {{"entityType", "customer"}, {"entityId", "c1"}, {"sourcePath", source.string()}});
  // A plain command still answers at once, on the caller's thread.
  auto company = start(app, "get_company", Json::object());
  ASSERT_EQ(company.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(company.get().thread, std::this_thread::get_id());

  CommandAnswer copied = upload.get();
  ASSERT_TRUE(copied.reply.ok) << copied.reply.error;
  EXPECT_NE(copied.thread, std::this_thread::get_id());
  Json listed = app.ok("list_attachments", where);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(fs::file_size(listed[0]["file_path"].get<std::string>()), 4u << 20);

  // A refusal comes back through the same answer, from the pool as well.
  CommandAnswer missing =
      start(app, "upload_attachment", {{"entityType", "customer"}, {"entityId", "c1"}, {"sourcePath", "/no/such.pdf"}})
          .get();
  EXPECT_FALSE(missing.reply.ok);
  EXPECT_NE(missing.thread, std::this_thread::get_id());
}

TEST(BackgroundCommands, ShutdownLetsTheRunningWorkFinish) {
  std::atomic<int> ran{0};
  command_workers().post([] { throw std::runtime_error("a failing job"); });
  for (int i = 0; i < 20; ++i)
    command_workers().post([&ran] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ++ran;
    });
  stop_command_workers();
  EXPECT_EQ(ran.load(), 20);
  // The pool starts again when next used.
  std::promise<void> again;
  command_workers().post([&again] { again.set_value(); });
  EXPECT_EQ(again.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

}  // namespace
}  // namespace plixa::test
