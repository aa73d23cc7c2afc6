// Key bindings of the command input property class.
#include "entity/api/pc/commandinput.h"

#include "engine/api/event.h"
#include "support/entity_env.h"

namespace {

TEST(CommandInputTest, BoundKeysSendPressAndReleaseMessagesOthersNothing) {
  EntityEnvironment env;
  csRef<iCelEntity> e(env.pl->CreateEntity("player", nullptr, nullptr, "pccommandinput",
                                           static_cast<const char*>(nullptr)));
  auto* behaviour = new RecordingBehaviour;
  e->SetBehaviour(behaviour);
  behaviour->DecRef();
  csRef<iPcCommandInput> input(celQueryPropertyClassEntity<iPcCommandInput>(e));
  EXPECT_TRUE(input->Bind("up", "forward"));
  EXPECT_TRUE(input->Bind("s", "shot"));
  EXPECT_FALSE(input->Bind("nosuchkey", "x"));

  env.Key(CSKEY_UP, true);
  env.Key(CSKEY_UP, false);
  env.Key('s', true);
  env.Key('w', true);
  env.Key(CSKEY_ESC, true);
  EXPECT_EQ(behaviour->messages,
            (std::vector<std::string>{"pccommandinput_forward1", "pccommandinput_forward0",
                                      "pccommandinput_shot1"}));
}

}  // namespace
