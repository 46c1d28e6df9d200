import { fireEvent, screen, within } from "@testing-library/react";
import type { ReactElement } from "react";
import { AskHost } from "../shell/asks";

/** The screen under test with the window's question host beside it, as the app mounts it. */
export function withAsks(ui: ReactElement, v3 = false): ReactElement {
  return (
    <>
      {ui}
      <AskHost v3={v3} />
    </>
  );
}

/**
 * Answers the question on screen with the button named, and gives back what it said: its title and
 * the text under it, one space apart.
 */
export async function answerAsk(button: string): Promise<string> {
  const card = await screen.findByRole("alertdialog");
  const said = Array.from(card.querySelectorAll("h2, p"), (node) => node.textContent ?? "");
  fireEvent.click(within(card).getByRole("button", { name: button }));
  return said.join(" ");
}
