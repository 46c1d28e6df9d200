import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { readCatalogue } from "../../integrations";
import { KeyForm } from "./KeyForm";
import type { ClassicNewKey } from "./api";

const catalogue = readCatalogue({
  scopes: [{ scope: "chat", label: "Conversar", help: "Habla con la IA", implies: [] }],
});

describe("the classic new key form", () => {
  afterEach(cleanup);

  it.each([
    ["5000", 3650, "3650"],
    ["0", 1, "1"],
    ["30.4", 30, "30"],
    ["", 365, ""],
  ])(
    "sends an expiry typed as %j as %i days and shows %j once the field is left",
    async (typed, sent, shown) => {
      const onCreate = vi.fn<(request: ClassicNewKey) => Promise<boolean>>(() =>
        Promise.resolve(true),
      );
      render(
        <KeyForm catalogue={catalogue} dark={false} onCreate={onCreate} onCancel={() => {}} />,
      );
      fireEvent.change(screen.getByPlaceholderText("cli de mi PC, zapier, script de ventas…"), {
        target: { value: "script de ventas" },
      });
      fireEvent.change(screen.getByLabelText("Tu contraseña (para confirmar)"), {
        target: { value: "secreto" },
      });
      const days = screen.getByLabelText<HTMLInputElement>("Caduca en (días)");
      fireEvent.change(days, { target: { value: typed } });
      // Enter in the field submits without leaving it, so nothing has clamped the text yet.
      screen.getByRole<HTMLFormElement>("form", { name: "Nueva llave" }).requestSubmit();
      await vi.waitFor(() => expect(onCreate).toHaveBeenCalledTimes(1));
      expect(onCreate.mock.calls[0][0].expires_in_days).toBe(sent);
      fireEvent.change(days, { target: { value: typed } });
      fireEvent.blur(days);
      expect(days.value).toBe(shown);
    },
  );
});
