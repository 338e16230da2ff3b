import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { resolve } from "node:path";

const pages = resolve(__dirname, "pages");

// One entry per page shell; the native build embeds everything under dist/.
export default defineConfig({
  root: pages,
  base: "/",
  publicDir: false,
  plugins: [react()],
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
