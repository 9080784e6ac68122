-- The comparison screen for bench/compare.sh: the window size comes from
-- BENCH_SIZE (WxH).
function love.conf(t)
  local w, h = (os.getenv("BENCH_SIZE") or "540x960"):match("(%d+)x(%d+)")
  t.window.title = "Vornick"
  t.window.width = tonumber(w)
  t.window.height = tonumber(h)
  t.modules.joystick = false
  t.modules.physics = false
end
