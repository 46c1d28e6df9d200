// The memory and cloud governance routes must keep the rules the screens lean on: duplicates,
// expiries, paging, the instructions' 404 mode, the audit's paging, chain and 403, and the inbox.
import { describe, expect, it } from "vitest";
import { cloudAdminControls } from "./cloudAdmin";
import { memoryControls } from "./memory";
import { useBoxCalls } from "./boxCalls";

const boxCalls = useBoxCalls();

const { call } = boxCalls;

describe("fake box memories", () => {
  it("finds the duplicate, sets and clears expiries, and forgets what expired", async () => {
    const made = await call("POST", "memories/", { fact: "Tengo un gato", source: "manual" });
    expect(made.body.status).toBe("success");
    const again = await call("POST", "memories/", { fact: "tengo un gato" });
    expect(again.body).toMatchObject({ status: "duplicate", memory: { id: made.body.memory.id } });
    const id = made.body.memory.id as string;
    const ttl = await call("PATCH", `memories/${id}/ttl`, { ttl_days: 2 });
    expect(ttl.body.ttl_source).toBe("user");
    expect((await call("PATCH", `memories/${id}/ttl`, { ttl_days: 366 })).status).toBe(422);
    boxCalls.box.clock.advance(3 * 86_400_000);
    const list = await call("GET", "memories/");
    expect(list.body.map((m: { id: string }) => m.id)).not.toContain(id);
  });

  it("takes the path exactly as sent", async () => {
    expect((await call("GET", "memories")).status).toBe(404);
  });
});

describe("fake box documents and instructions", () => {
  it("pages the base and answers 404 for instructions while told to", async () => {
    memoryControls(boxCalls.box).seedDocument("p-ana", "grande.txt", 600);
    const page = await call("GET", "rag/documents?limit=500&offset=500");
    expect(page.body.documents).toHaveLength(102);
    const rules = await call("PUT", "settings/instructions", { rules: ["a", "b"] });
    expect(rules.body.rules).toEqual(["a", "b"]);
    expect((await call("GET", "settings/instructions")).body.instructions).toBe("a\nb");
    memoryControls(boxCalls.box).instructionsMissing = true;
    expect((await call("GET", "settings/instructions")).status).toBe(404);
  });
});

describe("fake box audit and inbox", () => {
  it("pages by seq, verifies the chain, finds a tampered row and refuses non-admins", async () => {
    const first = await call("GET", "cloud/audit?limit=50");
    expect(first.body.entries).toHaveLength(50);
    const last = first.body.entries[49].seq as number;
    const second = await call("GET", `cloud/audit?limit=50&before_seq=${last}`);
    expect(second.body.entries[0].seq).toBe(last - 1);
    expect((await call("GET", "cloud/audit/verify")).body).toMatchObject({ ok: true, rows: 64 });
    cloudAdminControls(boxCalls.box).tamper(7);
    expect((await call("GET", "cloud/audit/verify")).body).toMatchObject({
      ok: false,
      broken_at_seq: 7,
    });
    expect((await call("GET", "cloud/audit", undefined, "p-luis")).status).toBe(403);
    const purge = await call("POST", "cloud/audit/purge_orphaned");
    expect(purge.body.deleted).toBeGreaterThan(0);
    expect((await call("GET", "cloud/audit/verify")).body.ok).toBe(true);
  });

  it("approves into the cloud and deletes with 204", async () => {
    const items = (await call("GET", "cloud/inbox")).body as { rel_path: string }[];
    const approve = await call("POST", "cloud/inbox/approve", {
      rel_path: items[0].rel_path,
      target_subfolder: "documents/Facturas",
    });
    expect(approve.body.path).toBe("documents/Facturas/factura_enero.pdf");
    expect((await call("POST", "cloud/inbox/delete", { rel_path: items[1].rel_path })).status).toBe(
      204,
    );
    expect((await call("GET", "cloud/inbox")).body).toEqual([]);
  });
});
