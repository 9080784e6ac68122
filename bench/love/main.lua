-- A full-screen picture and a Japanese line, drawn as a LÖVE program would
-- draw them; the first presented frame is marked on stderr.
local picture, font

-- LÖVE reads only its own folders; files from elsewhere come in as data.
local function data(path)
  local f = assert(io.open(path, "rb"))
  local bytes = f:read("a")
  f:close()
  return love.filesystem.newFileData(bytes, path:match("[^/]+$"))
end

function love.load()
  picture = love.graphics.newImage(data(os.getenv("BENCH_PICTURE")))
  font = love.graphics.newFont(data(os.getenv("BENCH_FONT")), 40)
  local present = love.graphics.present
  local first = true
  love.graphics.present = function()
    present()
    if first then
      first = false
      io.stderr:write("love-trace: first-frame\n")
      io.stderr:flush()
    end
  end
end

function love.draw()
  local w, h = love.graphics.getDimensions()
  love.graphics.draw(picture, 0, 0, 0, w / picture:getWidth(), h / picture:getHeight())
  love.graphics.setFont(font)
  love.graphics.printf("ヴォルニックの部屋へようこそ", 0, h * 0.45, w, "center")
end
