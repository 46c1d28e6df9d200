import { avatarColours, avatarInitial } from "./avatar";

export interface ProfileAvatarProps {
  name: string;
  /** The side of the round avatar, in pixels. */
  size?: number;
  className?: string;
}

/** A profile's round avatar: its initial in the colours its name always gets. */
export function ProfileAvatar({ name, size = 40, className }: ProfileAvatarProps) {
  const { background, text } = avatarColours(name);
  return (
    <span
      aria-hidden
      className={`inline-flex flex-none select-none items-center justify-center rounded-full font-bold leading-none ${className ?? ""}`}
      style={{ width: size, height: size, background, color: text, fontSize: size * 0.38 }}
    >
      {avatarInitial(name)}
    </span>
  );
}
