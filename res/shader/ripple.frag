#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 v_resolution;
uniform float f_frequency;
uniform float f_amplitude;
uniform float f_wave_width;
uniform float f_cur_wave_dis;
uniform float f_time;
void main() {
    vec2 p = v_texCoord * v_resolution;
    vec2 centre = v_resolution * 0.5;
    float dist = distance(p, centre);
    float band = 1.0 - clamp(abs(dist - f_cur_wave_dis) / f_wave_width, 0.0, 1.0);
    float offset = sin(dist * f_frequency - f_time) * f_amplitude * band;
    vec2 dir = dist > 0.0 ? (p - centre) / dist : vec2(0.0);
    gl_FragColor = texture2D(u_texture, (p + dir * offset) / v_resolution) * v_fragmentColor;
}
