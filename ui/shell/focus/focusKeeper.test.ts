import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createFocusKeeper, type FocusKeeper } from "./focusKeeper";

// The observer answers in a microtask and the keeper acts in the task after it.
const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

function must<T>(found: T | null | undefined, what: string): T {
  if (found === null || found === undefined) throw new Error(`no ${what} in the fixture`);
  return found;
}
const byText = (text: string) =>
  must(
    [...document.querySelectorAll<HTMLElement>("button, h2")].find((el) => el.textContent === text),
    text,
  );
const focused = () => document.activeElement?.textContent ?? null;
const row = (name: string) => must(byText(`Listo ${name}`).closest("li"), `row ${name}`);
const part = (selector: string) => must(document.querySelector(selector), selector);

let keeper: FocusKeeper;

beforeEach(() => {
  document.body.innerHTML = `
    <main>
      <h2 tabindex="-1" data-focus-landing>Pendientes</h2>
      <ul>
        ${["uno", "dos", "tres"]
          .map(
            (n) =>
              `<li><span>${n}</span><div class="acts"><button>Listo ${n}</button>` +
              `<button>Mañana ${n}</button></div></li>`,
          )
          .join("")}
      </ul>
      <button>Añadir</button>
    </main>`;
  keeper = createFocusKeeper(document);
});

afterEach(() => {
  keeper.dispose();
  document.body.innerHTML = "";
});

describe("the focus keeper, when the focused control leaves the page", () => {
  it.each([
    ["a middle row deleted", "Mañana dos", () => row("dos").remove(), "Listo tres"],
    ["the last row deleted", "Listo tres", () => row("tres").remove(), "Mañana dos"],
    ["every row deleted", "Listo uno", () => part("ul").replaceChildren(), "Pendientes"],
    [
      "its buttons swapped for a spinner",
      "Mañana uno",
      () =>
        must(row("uno").querySelector(".acts"), "actions").replaceChildren(
          document.createElement("svg"),
        ),
      "Listo dos",
    ],
    [
      "its button drawn again in the same place",
      "Listo dos",
      () => {
        const again = document.createElement("button");
        again.textContent = "Deshacer dos";
        byText("Listo dos").replaceWith(again);
      },
      "Deshacer dos",
    ],
    [
      "the whole list and its part of the page replaced",
      "Listo dos",
      () => {
        const detail = document.createElement("section");
        detail.innerHTML = "<button>Volver</button>";
        part("main").replaceWith(detail);
      },
      "Volver",
    ],
  ])("%s: the focus goes to the nearest control there", async (_, start, change, lands) => {
    byText(start).focus();
    change();
    await settle();
    expect(focused()).toBe(lands);
  });

  it("follows a control marked with a key to where that key is drawn again", async () => {
    const toggle = byText("Listo uno");
    toggle.dataset.focusKey = "uno";
    toggle.focus();
    const moved = toggle.cloneNode(true) as HTMLElement;
    row("uno").remove();
    part("main").append(moved);
    await settle();
    expect(document.activeElement).toBe(moved);
  });

  it("waits for a control disabled for a moment instead of moving on", async () => {
    const button = byText("Listo dos") as HTMLButtonElement;
    button.focus();
    button.disabled = true;
    button.blur();
    await settle();
    expect(focused()).not.toBe("Listo tres");
    button.disabled = false;
    await new Promise((resolve) => setTimeout(resolve, 120));
    expect(document.activeElement).toBe(button);
  });

  it("leaves alone a focus the page placed itself and a click on the background", async () => {
    byText("Listo uno").focus();
    row("uno").remove();
    byText("Añadir").focus();
    await settle();
    expect(focused()).toBe("Añadir");

    byText("Añadir").blur();
    await settle();
    expect(document.activeElement).toBe(document.body);
  });

  it("gives the focus back to a scope's opener, or near where it was once it left", async () => {
    const dialog = document.createElement("div");
    dialog.innerHTML = "<button>Eliminar</button>";
    const opener = byText("Mañana uno");
    opener.focus();
    document.body.append(dialog);
    const leave = keeper.enterScope({ element: dialog, opener });
    byText("Eliminar").focus();
    // The box deletes the row while its dialog is open.
    row("uno").remove();
    await settle();
    expect(focused()).toBe("Eliminar");
    leave();
    dialog.remove();
    await settle();
    expect(focused()).toBe("Listo dos");
  });
});
