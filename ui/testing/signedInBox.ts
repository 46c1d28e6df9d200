// The fake box started and signed in to as Ana, for the tests of every area that talk to it.
import { startFakeBox, type FakeBox } from "../../tests/fakebox";
import { clearSession, setMeshBase, setSessionTokens } from "../shell/client";

export async function signedInBox(): Promise<FakeBox> {
  const box = await startFakeBox();
  setMeshBase(box.url);
  const reply = box.state.sessionReply("p-ana", null);
  await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
  return box;
}

export async function closeBox(box: FakeBox): Promise<void> {
  await clearSession();
  await box.stop();
}
