#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alpha;
uniform float u_rate;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_fragmentColor;
    float shown = step(v_texCoord.x, u_rate);
    gl_FragColor = vec4(c.rgb, c.a * u_alpha * shown);
}
