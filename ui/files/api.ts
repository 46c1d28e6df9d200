// The one cloud client the files hooks share unless a test hands them another.
import { createCloudApi, type CloudApi } from "./cloudApi";

let shared: CloudApi | null = null;

export function defaultCloudApi(): CloudApi {
  shared ??= createCloudApi();
  return shared;
}
