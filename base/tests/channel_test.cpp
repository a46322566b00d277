/*
 * Checks base::Channel, a queue between threads: closing, blocking and timed receives, and the
 * order of each sender's values under three concurrent senders. It also covers the Sender/Receiver
 * pair from base::channel, where the last sender going away closes the queue once drained and a
 * dropped receiver makes sends fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "base/channel.hpp"

namespace {

using namespace std::chrono_literals;

// After close, values already queued are still delivered. recv() gives nullopt only once the queue
// is empty.
TEST(Channel, CloseFailsLaterSendsButKeepsWhatWasQueued) {
  base::Channel<int> ch;
  EXPECT_TRUE(ch.send(1));
  EXPECT_TRUE(ch.send(2));
  ch.close();
  EXPECT_FALSE(ch.send(3));
  EXPECT_EQ(ch.recv(), 1);
  EXPECT_EQ(ch.try_recv(), 2);
  EXPECT_EQ(ch.recv(), std::nullopt);  // closed and drained: does not block
  EXPECT_EQ(ch.recv_for(1h).status, base::RecvStatus::Closed);
}

TEST(Channel, RecvForGivesValueOrTimeout) {
  base::Channel<int> ch;
  EXPECT_EQ(ch.recv_for(1ms).status, base::RecvStatus::Timeout);
  EXPECT_EQ(ch.try_recv(), std::nullopt);
  // The other thread sends while recv_for waits; the 10 s bound only limits a hang.
  std::thread t([&] { ch.send(7); });
  auto got = ch.recv_for(10s);
  t.join();
  EXPECT_EQ(got.status, base::RecvStatus::Value);
  EXPECT_EQ(got.value, 7);
}

TEST(Channel, ValuesOfEachSenderArriveInSendingOrder) {
  // Held in a shared_ptr so each sender thread's lambda keeps its own copy of the pointer.
  auto ch = std::make_shared<base::Channel<std::pair<int, int>>>();
  std::vector<std::thread> senders;
  for (int s = 0; s < 3; ++s) {
    senders.emplace_back([ch, s] {
      for (int i = 0; i < 1000; ++i) ch->send({s, i});
    });
  }
  std::vector<int> next(3, 0);
  for (int n = 0; n < 3000; ++n) {
    auto v = ch->recv();
    ASSERT_TRUE(v);
    // next[s] is the index expected next from sender s. Senders may interleave freely, but each
    // one's values must arrive in order.
    EXPECT_EQ(v->second, next[v->first]++);
  }
  for (auto& t : senders) t.join();
}

TEST(SenderReceiver, LastSenderGoneClosesAfterTheQueueDrains) {
  auto [tx, rx] = base::channel<int>();
  // A second copy of the sender keeps the queue open after `tx` is reset.
  auto tx2 = tx;
  tx.send(1);
  tx.reset();
  EXPECT_EQ(rx.recv_for(1ms).status, base::RecvStatus::Value);
  EXPECT_EQ(rx.recv_for(1ms).status, base::RecvStatus::Timeout);  // tx2 still alive
  tx2.reset();
  EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(SenderReceiver, SendsFailOnceTheReceiverIsGone) {
  auto [tx, rx] = base::channel<int>();
  EXPECT_TRUE(tx.send(1));
  {
    // Moving the receiver into a scoped local destroys the only receiver when the block ends.
    auto gone = std::move(rx);
  }
  EXPECT_FALSE(tx.send(2));
}

}  // namespace
