local t = {}
for i = 1, 100000 do t[#t + 1] = "item" .. tostring((i * 7919) % 100003) end
table.sort(t)
print(#t .. " " .. t[1] .. " " .. t[#t])
