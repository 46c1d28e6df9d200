import { useCallback, useState } from "react";
import {
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Loading,
  V3Row,
  V3Segmented,
  type V3Field,
  type V3Option,
} from "../../shell/v3kit";
import {
  NO_ANSWER_TEXT,
  asksForSecondFactor,
  forgetThisComputer,
  nameConfirmed,
  requestDeletion,
} from "../account";
import type { V3SectionProps } from "../types";
import { useV3Read } from "./useV3Read";
import { meRead, spacelessCode, twoFactorRead } from "./v3Reads";

type Gender = "f" | "m" | "n";
const GENDERS: readonly V3Option<Gender>[] = [
  ["f", "Femenino"],
  ["m", "Masculino"],
  ["n", "Sin marcar"],
];
const asGender = (value: unknown): Gender => (value === "f" || value === "m" ? value : "n");

/** The wording of the deletion row, by who confirms it and with what. */
export function deletionHint(isAdmin: boolean, twoFactor: boolean): string {
  const what = isAdmin ? "tu clave" : "tu PIN";
  return `Se borra todo lo de esta caja. Te pido ${what}${twoFactor ? " y el código de verificación" : ""}.`;
}

/** The v3 profile: the space's name, the form of address and the account's deletion. */
export function V3ProfileSection({ auth, avisa, pide }: V3SectionProps) {
  const [me, retryMe] = useV3Read(meRead);
  const [secondFactor] = useV3Read(twoFactorRead);
  const [gender, setGender] = useState<Gender>(asGender(auth.profile?.gender));
  const [boxAsksCode, setBoxAsksCode] = useState(false);
  const { updateMyGender } = auth;
  const profileName = auth.profile?.name ?? "";

  const chooseGender = useCallback(
    async (value: Gender) => {
      const before = gender;
      setGender(value);
      try {
        await updateMyGender(value);
        avisa("Listo, así te hablo");
      } catch {
        setGender(before);
        avisa("No pude guardarlo", "mal");
      }
    },
    [avisa, gender, updateMyGender],
  );

  const role = me.type === "ready" ? me.value.role : null;
  const isAdmin = (role ?? auth.profile?.role) === "admin";
  const twoFactor = boxAsksCode || (secondFactor.type === "ready" && secondFactor.value === true);

  const askDeletion = () => {
    const campos: V3Field[] = [
      { k: "nombre", t: "Tu nombre" },
      { k: "clave", t: isAdmin ? "Clave" : "PIN", tipo: "password" },
    ];
    if (twoFactor)
      campos.push({ k: "codigo", t: "Código", ancho: 140, autocompletar: "one-time-code" });
    pide({
      t: "Borrar la cuenta y todo lo de esta caja",
      verbo: "Borrar todo",
      campos,
      go: async (values) => {
        if (!nameConfirmed(values.nombre ?? "", profileName)) {
          throw new Error("El nombre no coincide");
        }
        const result = await requestDeletion({
          confirmName: values.nombre ?? "",
          credential: values.clave ?? "",
          code: twoFactor ? spacelessCode(values.codigo ?? "") : undefined,
        });
        if (result.type === "unreachable") throw new Error(NO_ANSWER_TEXT);
        if (result.type === "refused") {
          // The next attempt asks for the code the box wants.
          if (!twoFactor && asksForSecondFactor(result.text)) setBoxAsksCode(true);
          throw new Error(result.text);
        }
        await forgetThisComputer();
        window.location.reload();
      },
    });
  };

  const firstWord = profileName.trim().split(/\s+/)[0] ?? "";
  return (
    <>
      <V3Card h="Tu espacio">
        {me.type === "loading" && <V3Loading />}
        {me.type === "failed" && <V3ErrorRow t="Tu espacio" onReintentar={retryMe} />}
        {me.type === "ready" && (
          <V3Row t="Nombre de tu espacio" d={me.value.accountName ?? `Espacio de ${firstWord}`} />
        )}
        <V3Row t="Cómo me dirijo a ti">
          <V3Segmented valor={gender} opciones={GENDERS} onChange={(v) => void chooseGender(v)} />
        </V3Row>
      </V3Card>
      <V3Card h="Zona peligrosa" peligro>
        {me.type === "loading" || secondFactor.type === "loading" ? (
          <V3Loading />
        ) : (
          <V3Row t="Borrar la cuenta" d={deletionHint(isAdmin, twoFactor)}>
            <V3Button t="Borrar cuenta…" tipo="danger" onClick={askDeletion} />
          </V3Row>
        )}
      </V3Card>
    </>
  );
}
