// Headless Chromium from the system (never a browser download) in a phone context: 390x844 CSS
// pixels at device scale 3, touch, mobile; WebGL 2 through SwiftShader.
import { chromium } from "playwright-core";
import { existsSync } from "node:fs";

export function chromiumPath() {
  for (const p of [process.env.CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"])
    if (p && existsSync(p)) return p;
  throw new Error("no Chromium found (scripts/deps installs Debian's chromium)");
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--disable-dev-shm-usage", "--no-sandbox", "--autoplay-policy=user-gesture-required"],
  });
}

export const phone = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};
