import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

const pages = resolve(__dirname, "pages");

// The outside services' hosts are settings of the native build (its HTTP address list is made
// from them): CMake hands their values over; elsewhere (tests, the dev server) the defaults
// are read from CMakeLists.txt, so both sides always agree.
function buildSetting(name: string): string {
  const given = process.env[name];
  if (given) return given;
  const cmake = readFileSync(resolve(__dirname, "../CMakeLists.txt"), "utf8");
  const found = new RegExp(`set\\(${name} "([^"]*)" CACHE`).exec(cmake);
  if (!found) throw new Error(`${name} has no default in CMakeLists.txt`);
  return found[1];
}

const hosts = {
  linear: buildSetting("QUORBEL_HOST_LINEAR"),
  linearWeb: buildSetting("QUORBEL_WEB_LINEAR"),
  asana: buildSetting("QUORBEL_HOST_ASANA"),
  atlassian: buildSetting("QUORBEL_HOST_ATLASSIAN"),
  atlassianAccount: buildSetting("QUORBEL_WEB_ATLASSIAN_ACCOUNT"),
  anthropic: buildSetting("QUORBEL_HOST_ANTHROPIC"),
  openai: buildSetting("QUORBEL_HOST_OPENAI"),
  xai: buildSetting("QUORBEL_HOST_XAI"),
  google: buildSetting("QUORBEL_HOST_GOOGLE"),
};

// One entry per page shell; the native build embeds everything under dist/.
export default defineConfig({
  root: pages,
  base: "/",
  publicDir: false,
  plugins: [react()],
  define: { __QUORBEL_HOSTS__: JSON.stringify(hosts) },
  build: {
    outDir: process.env.QUORBEL_WEB_OUT ?? resolve(__dirname, "dist"),
    emptyOutDir: true,
    assetsDir: "assets",
    target: "es2022",
    rollupOptions: {
      input: {
        index: resolve(pages, "index.html"),
        popover: resolve(pages, "popover.html"),
        toast: resolve(pages, "toast.html"),
      },
    },
  },
  server: { port: 1420, strictPort: true, fs: { allow: [__dirname] } },
  test: {
    root: __dirname,
    include: ["src/**/*.test.{ts,tsx}"],
    environment: "node",
    // Generous deadlines: a busy machine must not fail a test that is only slow.
    testTimeout: 30_000,
    hookTimeout: 120_000,
  },
});
